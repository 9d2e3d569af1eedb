#pragma once
#include <cstdint>

#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

namespace tv {

class ScrollBar;
class ScrollView;

// Rocks a list back and forth until the player first drags it, to show that it scrolls.
class AutoScrollUntilTouched : public Component {
 public:
  Ref<ScrollBar> SelfProgressBar;
  // The list whose first drag ends the hint.
  Ref<tv::ScrollView> ListView;
  bool HasBeenTouched = true;
  bool IsIncrementing = true;
  // Scroll bar travel per second.
  float Speed = 0.01f;

  void Activate() { HasBeenTouched = false; }
  void Touched() { HasBeenTouched = true; }

  void OnActivate() override;
  void OnDeactivate() override;
  void OnFrame() override;

 private:
  uint64_t dragSubscription_ = 0;
  Ref<tv::ScrollView> subscribed_;
};

}  // namespace tv
