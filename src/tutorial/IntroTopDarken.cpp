/*
 * Steps through the intro notes by stage number. StartStage plays the current note's tween, and
 * NextStage moves on when a tap, a finished tween or a focus change asks for it.
 */
#include "tutorial/IntroTopDarken.h"

#include "platform/widgets/Tweener.h"

namespace tv {

// Old finish handlers are cleared before the tweens are rewound, so none left from an earlier run
// can advance the new one.
void IntroTopDarken::ResetIntro() {
  IsActive = true;
  GetGameObject().SetActive(true);
  for (const Ref<Tweener>& t : NoteTweens)
    if (Tweener* tween = t.Get()) {
      tween->OnFinished.Clear();
      tween->ResetToBeginning();
      tween->Stop();
    }
  CurTweenStage = 0;
  WaitingForClick = false;
  StartStage();
}

void IntroTopDarken::StartStage() {
  // Stages 0 to 3 are notes; stage 4, or the end of a shorter list, switches the object off.
  if (CurTweenStage >= 4 || CurTweenStage >= static_cast<int>(NoteTweens.size())) {
    IsActive = false;
    GetGameObject().SetActive(false);
    return;
  }
  Tweener* tween = NoteTweens[static_cast<size_t>(CurTweenStage)].Get();
  if (tween) tween->PlayForward();
  if (CurTweenStage == 0) {
    if (GameObject* tap = TapToContinue.Get()) tap->SetActive(true);
    WaitingForClick = true;
    return;
  }
  if (tween) finishId_ = tween->OnFinished.Add([this] { NextStage(); }, true);
}

void IntroTopDarken::NextStage() {
  ++CurTweenStage;
  StartStage();
}

void IntroTopDarken::OnClick() {
  if (!WaitingForClick) return;
  WaitingForClick = false;
  if (GameObject* tap = TapToContinue.Get()) tap->SetActive(false);
  NextStage();
}

void IntroTopDarken::OnFocus(bool) {
  // Coming back to the game mid-note: that note is done at once and the next one starts.
  if (!IsActive || CurTweenStage < 1 || CurTweenStage > 3) return;
  // Without the removal, the interrupted tween could finish later and advance the stage a second
  // time.
  if (Tweener* tween = NoteTweens[static_cast<size_t>(CurTweenStage)].Get()) tween->OnFinished.Remove(finishId_);
  NextStage();
}

}  // namespace tv
