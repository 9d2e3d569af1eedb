/*
 * Shows and hides tutorial message boxes, each with an optional marker that points at something,
 * and slows or stops game time meanwhile. ShowMessage starts ShowRoutine, which waits until the
 * box and marker are free before it fills them; HideMessage starts HideRoutine, which plays them
 * backwards and can advance TutorialStage. The two meet through the flags in MessageData: the
 * finish handlers of a hide clear the flags that the next show waits for. OnFrame steers the time
 * scale, counts down auto-hiding boxes, runs the level script and handles taps.
 */
#include "tutorial/TutorialManager.h"

#include <algorithm>
#include <cmath>

#include "flight/FlightManager.h"
#include "missions/LevelManager.h"
#include "platform/core/Log.h"
#include "platform/loop/Time.h"
#include "platform/scene/Transform.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Sprite.h"
#include "platform/widgets/SpriteAnimation.h"
#include "platform/widgets/TweenAlpha.h"
#include "platform/widgets/TweenPosition.h"
#include "platform/widgets/TweenScale.h"
#include "shell/GameManager.h"

namespace tv {

namespace {
// A missing tween counts as not running, so a wait for it ends at once.
bool Running(const Ref<Tweener>& t) { return t && t->IsRunning(); }
}  // namespace

const char* TutorialManager::FocusName(FocusType f) {
  switch (f) {
    case FocusType::VerticalArrow: return "VerticalArrow";
    case FocusType::HorizontalArrow: return "HorizontalArrow";
    case FocusType::LightCircle: return "LightCircle";
    case FocusType::HandPointer: return "HandPointer";
    case FocusType::MultiFrame: return "MultiFrame";
    case FocusType::None: return "None";
  }
  return "None";
}

void TutorialManager::OnCreate() { Instance = this; }

void TutorialManager::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void TutorialManager::OnFirstFrame() {
  // Hidden before the stage is set, since a hide that sends its callback can raise the stage.
  HideAllMessages(true);
  TutorialStage = 0;
  ClearFlags();
}

// The pointer leads into MessageDataList and is good only until that list changes size; code that
// waits across frames looks its box up again by index.
MessageData* TutorialManager::Box(int id) {
  TV_ERR_FAIL_COND_V_MSG(id < 0 || id >= static_cast<int>(MessageDataList.size()), nullptr,
                         "TutorialManager: MessageDataList has no box " + std::to_string(id));
  return &MessageDataList[static_cast<size_t>(id)];
}

// None is a valid choice and gives null without an error; Place then leaves the marker where it
// is.
const TweenAnchorData* TutorialManager::AnchorFor(TutorialTypes type) {
  if (type == TutorialTypes::None) return nullptr;
  const int i = static_cast<int>(type);
  TV_ERR_FAIL_COND_V_MSG(i < 0 || i >= static_cast<int>(ArrowTweenAnchorData.size()), nullptr,
                         "TutorialManager: ArrowTweenAnchorData has no entry " + std::to_string(i));
  return &ArrowTweenAnchorData[static_cast<size_t>(i)];
}

void TutorialManager::ClearFlags() {
  IsTutorialActive = UnforceNextTimescaleMatch = WantForcedTimescale = HasSkipTapped = IsTutorialsPaused = false;
  AnalyticsSpecialCameraRecord = AnalyticsSpecialTimeProgressionRecord = false;
  WaitingForTap = false;
}

// Also forgets the step records and the flight clock, which CancelActiveTutorial keeps.
void TutorialManager::ResetTutorials() {
  HideAllMessages(false);
  TutorialStage = 0;
  ClearFlags();
  ResetActiveIfControlsChanged = false;
  TimeSinceLastTutorialMessage = 0;
  FlightSeconds = 0;
  Steps.clear();
}

void TutorialManager::CancelActiveTutorial(bool resetStage, bool doCallback) {
  HideAllMessages(doCallback);
  ClearFlags();
  // Set after the hide, whose callback would otherwise count up from the old stage.
  if (resetStage) TutorialStage = 0;
}

void TutorialManager::OnChangeControls() {
  if (!ResetActiveIfControlsChanged) return;
  // The stage stays: the step is shown again for the new controls.
  HideAllMessages(false);
  ClearFlags();
  ResetActiveIfControlsChanged = false;
}

void TutorialManager::OnNotificationStarted(int) { IsTutorialActive = true; }

void TutorialManager::OnNotificationRemoved(int) { AdvanceStage(); }

void TutorialManager::AdvanceStage() {
  // A negative Advanced means the stage has not been left yet, so only the first time is recorded.
  // For stage 2 with no records, the list grows to three entries and Steps[2] is filled.
  if (TutorialStage >= 0) {
    const size_t stage = static_cast<size_t>(TutorialStage);
    if (Steps.size() <= stage) Steps.resize(stage + 1);
    if (Steps[stage].Advanced < 0) Steps[stage].Advanced = FlightSeconds;
  }
  TimeSinceLastTutorialMessage = 0;
  HasSkipTapped = false;
  WaitingForTap = false;
  ++TutorialStage;
}

void TutorialManager::RecordShown(FocusType focus) {
  const size_t stage = static_cast<size_t>(std::max(0, TutorialStage));
  if (Steps.size() <= stage) Steps.resize(stage + 1);
  // As with Advanced, only the first showing counts; showing the step again for new controls keeps
  // the earlier time.
  if (Steps[stage].Shown < 0) Steps[stage].Shown = FlightSeconds;
  // Of two messages at once, the one that points at something names the step's marker.
  if (Steps[stage].Focus == FocusType::None) Steps[stage].Focus = focus;
}

// ---------------------------------------------------------------------------------------------
// Per frame

void TutorialManager::OnFrame() {
  if (!FlightManager::IsIngame() || IsTutorialsPaused) return;
  // The lessons belong to a mission: a free test flight has none loaded.
  if (!LevelManager::Instance || !LevelManager::Instance->CurLevelDataHandler) return;
  const float dt = Time::DeltaTime();
  // Both clocks use game time, so they stand still while a message has stopped the game.
  TimeSinceLastTutorialMessage += dt;
  FlightSeconds += dt;
  SteerTimescale();
  AutoHide();
  RunLevelScript();
  WaitForTap();
}

// Moves the time scale towards ForcedTimescale by 0.5 per real second, so going from 1 to 0 takes
// two seconds. Real time is needed because scaled time stands still at 0 and the scale could not
// climb back.
void TutorialManager::SteerTimescale() {
  // Behind the pause screen the game stays still: an auto-hide must not run it on.
  if (GameManager::Instance && GameManager::Instance->IsPaused) return;
  if (!WantForcedTimescale || ForcedTimescale == Time::TimeScale()) return;
  const float step = 0.5f * Time::UnscaledDeltaTime();
  if (CurTimescale < ForcedTimescale)
    CurTimescale = std::min(ForcedTimescale, CurTimescale + step);
  else
    CurTimescale = std::max(ForcedTimescale, CurTimescale - step);
  Time::SetTimeScale(CurTimescale);
  // The exact comparison works because min and max above land on the target itself and do not step
  // over it. After a hide this is where forcing ends and FlightManager sets the scale again.
  if (UnforceNextTimescaleMatch && CurTimescale == ForcedTimescale) {
    UnforceNextTimescaleMatch = false;
    WantForcedTimescale = false;
    if (FlightManager::Instance) FlightManager::Instance->UpdateTimescaleDoubleSpeed();
  }
}

void TutorialManager::AutoHide() {
  // Real time, since the message being counted down may itself have stopped game time.
  const float real = Time::UnscaledDeltaTime();
  for (size_t i = 0; i < MessageDataList.size(); ++i) {
    MessageData& box = MessageDataList[i];
    if (!box.AutoHide) continue;
    box.CurHideTime += real;
    if (box.CurHideTime < box.HideTime) continue;
    // Not yet fully shown: tried again next frame.
    if (HideMessage(static_cast<int>(i), true)) box.AutoHide = false;
  }
}

// The tap hides box 0. WaitingForTap stays set until HideMessage accepts, so a tap that comes
// before the box is fully shown is kept and tried again on later frames. Until the tap, the dark
// background is switched back on if something turned it off.
void TutorialManager::WaitForTap() {
  if (!WaitingForTap) return;
  if (HasSkipTapped) {
    if (HideMessage(0, true)) WaitingForTap = false;
  } else if (GameObject* dark = DarkBackground.Get(); dark && !dark->ActiveSelf()) {
    dark->SetActive(true);
  }
}

// ---------------------------------------------------------------------------------------------
// Show

void TutorialManager::ShowMessage(const ShowArgs& args) {
  IsTutorialActive = true;
  // ShowRoutine takes its arguments by value, as it goes on waiting after the caller's args may be
  // gone.
  StartTask(ShowRoutine(args));
}

// Returns true while the caller should wait another frame, and sets hit when the limit ended the
// wait instead of the condition. With a limit of 0.5 and frames of 0.2 seconds it waits at 0.2 and
// 0.4, then reports a hit at 0.6. RunShowWaitSkip is a member, so it has to go back to zero when a
// wait ends.
bool TutorialManager::WaitMore(bool busy, float limit, bool& hit) {
  hit = false;
  if (busy) {
    RunShowWaitSkip += Time::UnscaledDeltaTime();
    if (RunShowWaitSkip < limit) return true;
    hit = true;
  }
  RunShowWaitSkip = 0;
  return false;
}

// Each wait ends when its condition does, or forces it at its limit (real seconds), so a tween
// that never ends cannot hold a message back for long. (No temporaries in the awaits: the
// compiler mishandles their lifetimes across a suspension.)
Task TutorialManager::ShowRoutine(ShowArgs args) {
  IsTutorialActive = true;
  const int id = args.MessageBoxID;
  if (!Box(id)) co_return;
  // Looks the box up on each use, so no reference is held across a wait.
  auto box = [this, id]() -> MessageData& { return MessageDataList[static_cast<size_t>(id)]; };
  bool hit = false;
  while (WaitMore(box().Tween && box().Tween->IsRunning(), 1, hit)) co_await NextFrame{};
  // A hit is reported only on a pass that saw the tween running, so the tween cannot be null here.
  if (hit) box().Tween->Stop();
  if (box().FocusTween) {
    while (WaitMore(Running(box().FocusTween), 0.5f, hit)) co_await NextFrame{};
    if (hit) box().FocusTween->Stop();
    while (WaitMore(box().FocusTween && !box().FocusTween->OnFinished.Empty(), 0.5f, hit)) co_await NextFrame{};
    // A handler left from an earlier hide would run FinishMarkerHide as soon as the new marker had
    // appeared.
    if (hit) box().FocusTween->OnFinished.Clear();
  }
  if (box().PosTween) {
    while (WaitMore(Running(box().PosTween), 0.5f, hit)) co_await NextFrame{};
    if (hit) box().PosTween->Stop();
  }
  // The markers are shared by all boxes, so the one wanted now may still be moving for another
  // box, which the waits above do not cover.
  const Ref<Tweener> marker = AppearTween(args.SelectedFocusType);
  const float limit = args.SelectedFocusType == FocusType::LightCircle ? 0.75f : 0.5f;
  while (WaitMore(Running(marker), limit, hit)) co_await NextFrame{};
  if (hit) marker->Stop();
  // These are the flags of an earlier message that is still shown or on its way out. Each gets its
  // own limit of 0.5 seconds, so together they hold the new message back for about 2.5 seconds at
  // most.
  static constexpr bool MessageData::*kBusy[] = {&MessageData::MessageInUse, &MessageData::TweenInUse,
                                                 &MessageData::WaitingOnHide, &MessageData::MessageHideRequested,
                                                 &MessageData::WaitingOnTweenHide};
  for (bool MessageData::*flag : kBusy) {
    while (WaitMore(box().*flag, 0.5f, hit)) co_await NextFrame{};
    if (hit) box().*flag = false;
  }
  while (WaitMore(WantForcedTimescale, 0.5f, hit)) co_await NextFrame{};
  // Dropped when an earlier message's time change takes too long; ShowBox sets its own target
  // next.
  if (hit) WantForcedTimescale = false;
  co_await EndOfFrame{};
  ShowBox(box(), args);
  ShowFocus(box(), args);
  // Checked after ShowFocus, which resets FocusTween and sets it again only for a marker that it
  // can show.
  if (box().FocusTween) box().TweenInUse = true;
  if (auto* pos = dynamic_cast<TweenPosition*>(box().PosTween.Get()); pos && args.TweenDuration > 0)
    pos->Duration = args.TweenDuration;
  // Set last, because HideMessage refuses a box until then and so cannot cut into a half-finished
  // show.
  box().FullyShown = true;
}

Tweener* TutorialManager::AppearTween(FocusType focus) const {
  switch (focus) {
    case FocusType::VerticalArrow: return VerticalArrowTween.Get();
    case FocusType::HorizontalArrow: return HorizontalArrowTween.Get();
    case FocusType::LightCircle: return LightCircleTween.Get();
    case FocusType::HandPointer: return HandPointerFadeTween.Get();
    case FocusType::MultiFrame: return MultiFrameFadeTween.Get();
    case FocusType::None: break;
  }
  return nullptr;
}

void TutorialManager::ShowBox(MessageData& box, const ShowArgs& args) {
  // Cancels the release that an earlier hide asked for, which would otherwise end this message's
  // hold on the time scale.
  UnforceNextTimescaleMatch = false;
  if (GameObject* dark = DarkBackground.Get()) dark->SetActive(args.DarkenBackground);
  WantForcedTimescale = args.PauseWhileActive;
  ForcedTimescale = args.PauseWhileActive ? 0.0f : 1.0f;
  // Starts from the scale now in force, so the change is a ramp and not a jump.
  CurTimescale = Time::TimeScale();
  box.MessageInUse = true;
  if (TweenAlpha* t = box.Tween.Get()) t->GetGameObject().SetActive(true);
  if (Label* l = box.MessageHeading.Get()) l->SetText(args.Heading);
  if (Label* l = box.MessageDescription.Get()) l->SetText(args.Description);
  // A time of zero or less keeps the box up until something else hides it.
  box.AutoHide = args.AutoHideTime > 0;
  box.CurHideTime = 0;
  box.HideTime = args.AutoHideTime;
  if (TweenAlpha* t = box.Tween.Get()) t->PlayForward();
  RecordShown(args.SelectedFocusType);
}

// The anchor entries run top, right, bottom, left.
void TutorialManager::Place(Widget& marker, const TweenAnchorData* at) {
  if (!at) return;
  marker.TopAnchor = at->Anchor[0];
  marker.RightAnchor = at->Anchor[1];
  marker.BottomAnchor = at->Anchor[2];
  marker.LeftAnchor = at->Anchor[3];
  // Applied at once, as callers read the marker's position right after this to set up their
  // tweens.
  marker.UpdateAnchors();
}

void TutorialManager::ShowFocus(MessageData& box, const ShowArgs& args) {
  const TweenAnchorData* at = AnchorFor(args.Types);
  // Cleared first, so a message without a marker does not make HideRoutine fade the previous one.
  box.FocusTween.Reset();
  box.PosTween.Reset();
  switch (args.SelectedFocusType) {
    case FocusType::VerticalArrow: ShowArrow(box, true, at); break;
    case FocusType::HorizontalArrow: ShowArrow(box, false, at); break;
    case FocusType::LightCircle: ShowLightCircle(box, args, at); break;
    case FocusType::HandPointer: ShowHandPointer(box, args, at); break;
    case FocusType::MultiFrame: ShowMultiFrame(box, args, at); break;
    case FocusType::None: break;
  }
}

void TutorialManager::ShowArrow(MessageData& box, bool vertical, const TweenAnchorData* at) {
  Widget* arrow = (vertical ? VerticalArrow : HorizontalArrow).Get();
  Widget* child = (vertical ? VerticalArrowChildWidget : HorizontalArrowChildWidget).Get();
  TweenAlpha* appear = (vertical ? VerticalArrowTween : HorizontalArrowTween).Get();
  TweenPosition* bounce = (vertical ? VerticalArrowBounce : HorizontalArrowBounce).Get();
  TV_ERR_FAIL_COND_MSG(!arrow || !appear, "TutorialManager: an arrow marker or its appear tween is missing");
  box.FocusTween = appear;
  arrow->GetGameObject().SetActive(true);
  Place(*arrow, at);
  if (child && bounce) {
    // The bounce runs from the arrow's place half its length towards what it points at.
    const Vector3 p = child->GetTransform().LocalPosition();
    const float half = (vertical ? child->Height() : child->Width()) * 0.5f;
    const float sign = at && at->Flip ? -1.0f : 1.0f;
    // With a height of 40 and y at 10, the vertical bounce ends at y 30, or at -10 when flipped.
    bounce->From = p;
    bounce->To = vertical ? Vector3(p.x, p.y + sign * half, p.z) : Vector3(p.x + sign * half, p.y, p.z);
    bounce->PlayForward();
    // Kept so that FinishMarkerHide can rewind the arrow to its resting place; the next show takes
    // its start from there.
    box.PosTween = bounce;
  }
  if (auto* sprite = dynamic_cast<Sprite*>(child)) {
    const Sprite::Flip wanted =
        at && at->Flip ? (vertical ? Sprite::Flip::Vertically : Sprite::Flip::Horizontally) : Sprite::Flip::Nothing;
    if (sprite->GetFlip() != wanted) sprite->SetFlip(wanted);
  }
  appear->PlayForward();
}

void TutorialManager::ShowLightCircle(MessageData& box, const ShowArgs& args, const TweenAnchorData* at) {
  Widget* circle = LightCircle.Get();
  TV_ERR_FAIL_COND_MSG(!circle || !LightCircleTween, "TutorialManager: no LightCircle or LightCircleTween");
  box.FocusTween = LightCircleTween.Get();
  circle->GetGameObject().SetActive(true);
  TweenPosition* glide = LightCirclePosTween.Get();
  const TweenAnchorData* to = AnchorFor(args.TypeTo);
  if (to && glide) {
    // Placed at the target only to read the position there; the circle goes to its starting place
    // below, within the same call.
    Place(*circle, to);
    glide->To = circle->GetTransform().LocalPosition();
  }
  Place(*circle, at);
  if (to && glide) {
    // Read after the second Place, so it is the starting position. Without a target the circle
    // simply stays there.
    glide->From = circle->GetTransform().LocalPosition();
    glide->ResetToBeginning();
    glide->PlayForward();
    box.PosTween = glide;
  }
  LightCircleTween->PlayForward();
}

void TutorialManager::ShowHandPointer(MessageData& box, const ShowArgs& args, const TweenAnchorData* at) {
  Widget* hand = HandPointer.Get();
  TweenPosition* slide = HandPointerTween.Get();
  TV_ERR_FAIL_COND_MSG(!hand || !slide || !HandPointerFadeTween, "TutorialManager: the hand pointer is incomplete");
  box.FocusTween = HandPointerFadeTween.Get();
  const TweenAnchorData* to = AnchorFor(args.TypeTo);
  if (!to) {
    Log::Error("HandPointer must have a TypeTo!");
    return;
  }
  hand->GetGameObject().SetActive(true);
  // Measured as for the light circle: target first, then start, so that the hand is left at the
  // start.
  Place(*hand, to);
  slide->To = hand->GetTransform().LocalPosition();
  Place(*hand, at);
  slide->From = hand->GetTransform().LocalPosition();
  slide->ResetToBeginning();
  slide->PlayForward();
  HandPointerFadeTween->PlayForward();
  box.PosTween = slide;
  const int id = args.MessageBoxID;
  slide->OnFinished.Clear();
  // This handler has to outlast a single slide, because step 2 of HandLoop plays the slide again
  // without adding a new one.
  slide->OnFinished.Add([this, id] { HandLoop(id, 0); });
}

// Slide, fade out, back to the start and fade in, slide again: until the box is hidden.
void TutorialManager::HandLoop(int id, int step) {
  MessageData* box = Box(id);
  TweenPosition* slide = HandPointerTween.Get();
  TweenAlpha* fade = HandPointerFadeTween.Get();
  // A requested hide ends the loop here. HideRoutine also clears the fade's handlers, and
  // FinishMarkerHide those of the slide, so no later step is left to run.
  if (!box || !slide || !fade || box->MessageHideRequested) return;
  switch (step) {
    case 0:
      fade->OnFinished.Clear();
      fade->OnFinished.Add([this, id] { HandLoop(id, 1); }, true);
      fade->PlayReverse();
      break;
    case 1:
      // The hand jumps back while it is faded out, so the jump is not seen.
      slide->ResetToBeginning();
      slide->Stop();
      fade->OnFinished.Add([this, id] { HandLoop(id, 2); }, true);
      fade->PlayForward();
      break;
    default: slide->PlayForward(); break;
  }
}

// TweenDuration is the time per picture here: 0.3 seconds gives 3.33, rounded up to 4 frames a
// second. Rounding up also keeps durations above one second at a rate of 1 instead of 0.
void TutorialManager::ShowMultiFrame(MessageData& box, const ShowArgs& args, const TweenAnchorData* at) {
  Widget* picture = MultiFrame.Get();
  SpriteAnimation* anim = MultiFrameAnimation.Get();
  TV_ERR_FAIL_COND_MSG(!picture || !anim || !MultiFrameFadeTween,
                       "TutorialManager: the multi-frame picture is incomplete");
  box.FocusTween = MultiFrameFadeTween.Get();
  picture->GetGameObject().SetActive(true);
  Place(*picture, at);
  // Without a duration the animation keeps its own rate (1 / 0 frames a second is no rate).
  if (args.TweenDuration > 0) anim->FramesPerSecond = static_cast<int>(std::ceil(1 / args.TweenDuration));
  anim->SetNamePrefix(args.SpriteAnimPrefix);
  anim->Loop = true;
  anim->SetEnabled(true);
  anim->ResetToBeginning();
  anim->Play();
  MultiFrameFadeTween->PlayForward();
}

// ---------------------------------------------------------------------------------------------
// Hide

bool TutorialManager::HideMessage(int id, bool sendCallback) {
  MessageData* box = Box(id);
  // Refusing a box that is not fully shown lets AutoHide and WaitForTap simply try again next
  // frame. True means that the hide has started, not that the box is gone.
  if (!box || !box->FullyShown) return false;
  StartTask(HideRoutine(id, sendCallback));
  return true;
}

void TutorialManager::HideAllMessages(bool sendCallback) {
  for (size_t i = 0; i < MessageDataList.size(); ++i) HideMessage(static_cast<int>(i), sendCallback);
}

Task TutorialManager::HideRoutine(int id, bool sendCallback) {
  auto box = [this, id]() -> MessageData& { return MessageDataList[static_cast<size_t>(id)]; };
  // Cleared before any wait, so a second HideMessage is refused while this one runs.
  box().FullyShown = false;
  if (box().MessageHideRequested) co_return;
  box().MessageHideRequested = true;
  // Lets the box finish appearing first. Once OverrideTimeWait reaches 3 real seconds the tween is
  // stopped, which also ends this loop.
  while (box().Tween && box().Tween->IsRunning()) {
    OverrideTimeWait += Time::UnscaledDeltaTime();
    if (OverrideTimeWait >= 3) {
      box().Tween->Stop();
      FinishBoxHide(id);
      OverrideTimeWait = 0;
    }
    co_await NextFrame{};
  }
  if (TweenAlpha* t = box().Tween.Get()) {
    box().WaitingOnHide = true;
    // A box that is already transparent has nothing to fade, so it is finished at once.
    if (std::fabs(t->Value()) < 1e-3f) {
      FinishBoxHide(id);
    } else {
      t->OnFinished.Clear();
      t->OnFinished.Add([this, id] { FinishBoxHide(id); }, true);
      t->PlayReverse();
    }
  }
  if (Tweener* focus = box().FocusTween.Get()) {
    box().WaitingOnTweenHide = true;
    // For the hand pointer this also drops the pending step of HandLoop, which would fade the hand
    // in again.
    focus->OnFinished.Clear();
    focus->OnFinished.Add([this, id] { FinishMarkerHide(id); }, true);
    focus->PlayReverse();
  }
  IsTutorialActive = false;
  // Steers game time back to normal speed; SteerTimescale lets go of it once it gets there.
  ForcedTimescale = 1;
  UnforceNextTimescaleMatch = true;
  // The stage moves on while the fades may still be playing; a new message waits for them in
  // ShowRoutine.
  if (sendCallback) AdvanceStage();
  box().MessageHideRequested = false;
}

// Clears the flags that hold back the next message in this box. Only box 0 takes the dark
// background with it, the same box that a tap hides.
void TutorialManager::FinishBoxHide(int id) {
  MessageData* box = Box(id);
  if (!box) return;
  if (id == 0)
    if (GameObject* dark = DarkBackground.Get(); dark && dark->ActiveSelf()) dark->SetActive(false);
  box->MessageInUse = false;
  box->WaitingOnHide = false;
}

void TutorialManager::FinishMarkerHide(int id) {
  MessageData* box = Box(id);
  if (!box) return;
  if (auto* pos = dynamic_cast<TweenPosition*>(box->PosTween.Get())) {
    // Cleared before the rewind, so the hand pointer's loop cannot start again.
    pos->OnFinished.Clear();
    pos->ResetToBeginning();
    pos->Stop();
  }
  if (SpriteAnimation* anim = MultiFrameAnimation.Get(); anim && anim->IsPlaying()) anim->SetEnabled(false);
  // Now the next ShowRoutine for this box can go on without waiting for its limit.
  box->TweenInUse = false;
  box->WaitingOnTweenHide = false;
}

}  // namespace tv
