/*
 * Shows a drag hint by playing a tween forward, then reverses it two seconds after it has
 * finished.
 */
#include "tutorial/DontClickMe.h"

#include "platform/widgets/Label.h"
#include "platform/widgets/Tweener.h"

namespace tv {

void DontClickMe::OnClick() {
  if (Label* label = DragMessageLabel.Get()) label->SetText("[FFFFFF]Drag the slider to change the quality![-]");
  Tweener* tween = DragMessageTween.Get();
  if (!tween) return;
  tween->OnFinished.Clear();
  tween->OnFinished.Add([this] { StartTask(HideLater()); }, true);
  tween->PlayForward();
}

Task DontClickMe::HideLater() {
  co_await WaitSeconds(2);
  if (Tweener* tween = DragMessageTween.Get()) {
    // Cleared first, so the end of the reverse play does not start another hide.
    tween->OnFinished.Clear();
    tween->PlayReverse();
  }
}

}  // namespace tv
