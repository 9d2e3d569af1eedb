/*
 * Moves the scroll bar by Speed each second, turning round at 0 and 1. HasBeenTouched starts true,
 * so nothing moves until Activate() clears it.
 */
#include "ui/AutoScrollUntilTouched.h"

#include "platform/loop/Time.h"
#include "platform/widgets/ScrollBar.h"
#include "platform/widgets/ScrollView.h"

namespace tv {

void AutoScrollUntilTouched::OnActivate() {
  if (tv::ScrollView* view = ListView.Get()) {
    // Remembered separately so that OnDeactivate unsubscribes from this same list even if ListView
    // has changed since.
    subscribed_ = view;
    dragSubscription_ = view->OnDragStarted.Add([this] { HasBeenTouched = true; });
  }
}

void AutoScrollUntilTouched::OnDeactivate() {
  if (tv::ScrollView* view = subscribed_.Get()) view->OnDragStarted.Remove(dragSubscription_);
  subscribed_ = nullptr;
}

void AutoScrollUntilTouched::OnFrame() {
  ScrollBar* bar = SelfProgressBar.Get();
  if (HasBeenTouched || !bar) return;
  float v = bar->Value() + (IsIncrementing ? 1.0f : -1.0f) * Speed * Time::DeltaTime();
  if (v >= 1) {
    v = 1;
    IsIncrementing = false;
  } else if (v <= 0) {
    v = 0;
    IsIncrementing = true;
  }
  bar->SetValue(v);
}

}  // namespace tv
