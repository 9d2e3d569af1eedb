/*
 * Runs one slide of a screen from start to finish. Start registers a completion on each playable
 * tween and counts it, OneFinished takes one tween off, and AllFinished clears up and tells
 * MenuScreenManager which kind of slide has ended. OnFrame and OnDeactivate lead into the same
 * path for tweens that will not report by themselves. TotalActiveTweens above zero marks a slide
 * as running.
 */
#include "ui/ScreenTweenHandler.h"

#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/widgets/Panel.h"
#include "platform/widgets/TweenPosition.h"
#include "ui/MenuScreenManager.h"
#include "ui/UIAnchorAdjustPositionTween.h"

namespace tv {

const std::string& ScreenTweenHandler::Name() const { return GetGameObject().Name(); }

void ScreenTweenHandler::TweenIn() { Start(true, nullptr); }

void ScreenTweenHandler::TweenOut(GameObject* CallbackScreen) { Start(false, CallbackScreen); }

void ScreenTweenHandler::SetPanelsStatic(bool on) {
  for (const Ref<Panel>& p : TempStaticPanels)
    if (Panel* panel = p.Get()) panel->IsStatic = on;
}

void ScreenTweenHandler::Start(bool forward, GameObject* screen) {
  SetPanelsStatic(true);
  // The count starts at the full list and drops for each entry that cannot play: four tweens with
  // one switched off leave 3 completions to wait for.
  TotalActiveTweens = static_cast<int>(TweenObjects.size());
  TweenFinish = {.IsTweenOut = !forward, .CallbackScreen = Ref<GameObject>(screen), .Registrations = {}};
  for (const Ref<UIAnchorAdjustPositionTween>& r : TweenObjects) {
    UIAnchorAdjustPositionTween* tween = r.Get();
    TweenPosition* position = tween ? tween->SelfPosTween.Get() : nullptr;
    if (!tween || !tween->IsActiveAndEnabled() || !position) {
      --TotalActiveTweens;
      continue;
    }
    Ref<ScreenTweenHandler> self(this);
    Ref<UIAnchorAdjustPositionTween> target(tween);
    const uint64_t id = position->OnFinished.Add([self, target] {
      if (ScreenTweenHandler* h = self.Get()) h->OneFinished(target.Get());
    });
    // Recorded before the tween plays, because OneFinished ignores a tween that has no entry here.
    TweenFinish.Registrations.emplace_back(target, id);
    tween->PlayTween(forward);
  }
  // With no playable tween no completion would ever arrive, so the slide ends at once.
  if (TotalActiveTweens <= 0) AllFinished();
}

// Counts a tween once only: its entry is erased with the first report, and a repeated report finds
// nothing. A null tween matches one entry whose tween is gone, so several such entries are counted
// off one call at a time.
void ScreenTweenHandler::OneFinished(UIAnchorAdjustPositionTween* tween) {
  auto& regs = TweenFinish.Registrations;
  for (auto it = regs.begin(); it != regs.end(); ++it) {
    if (it->first.Get() != tween) continue;
    if (tween && tween->SelfPosTween) tween->SelfPosTween->OnFinished.Remove(it->second);
    regs.erase(it);
    if (--TotalActiveTweens <= 0) AllFinished();
    return;
  }
}

// The count, registrations and panels are all settled before the screen stack is told, so a new
// slide started from that call is not wiped by the rest of this one.
void ScreenTweenHandler::AllFinished(bool notify) {
  TotalActiveTweens = 0;
  for (auto& [tween, id] : TweenFinish.Registrations)
    if (tween && tween->SelfPosTween) tween->SelfPosTween->OnFinished.Remove(id);
  TweenFinish.Registrations.clear();
  SetPanelsStatic(false);
  if (!notify) return;
  TV_ERR_FAIL_COND_MSG(!MenuScreenManager::Instance, "ScreenTweenHandler \"" + Name() + "\": no MenuScreenManager");
  if (!TweenFinish.IsTweenOut) {
    MenuScreenManager::Instance->TweenOpenScreenFinish();
    return;
  }
  TweenFinish.IsTweenOut = false;
  // The screen is taken out and the stored reference reset before the call, for the same reason.
  GameObject* screen = TweenFinish.CallbackScreen.Get();
  TweenFinish.CallbackScreen.Reset();
  MenuScreenManager::Instance->TweenCloseScreenFinish(screen);
}

void ScreenTweenHandler::OnFrame() {
  if (TotalActiveTweens <= 0) return;
  // Copied: finishing one may end the slide and clear the list.
  auto regs = TweenFinish.Registrations;
  for (auto& [tween, id] : regs)
    if (!tween || !tween->IsActiveAndEnabled() || !tween->IsPlaying()) OneFinished(tween.Get());
}

void ScreenTweenHandler::OnDeactivate() {
  if (TotalActiveTweens <= 0) return;
  // Torn down with the scene: nobody waits for the slide any more.
  const bool teardown = IsBeingDestroyed() || !MenuScreenManager::Instance;
  // AllFinished returns before its own reset of this flag when it is not to notify.
  if (teardown) TweenFinish.IsTweenOut = false;
  AllFinished(!teardown);
}

}  // namespace tv
