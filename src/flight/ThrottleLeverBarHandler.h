#pragma once
#include "platform/scene/Component.h"

namespace tv {

class Widget;

// The coloured bar of a throttle lever: it runs from the middle of the lever's travel to the
// handle, and the handle grows towards the middle so the neutral region reads as the widest.
class ThrottleLeverBarHandler : public Component {
 public:
  Ref<Widget> SelfLeverBar;
  Ref<Widget> ThrottleBar;

  // Position: the lever's value, 0 at the bottom to 1 at the top.
  void UpdateLeverAnchors(float Position);
  // The handle's scale at a lever position: 1.25 in the middle, 1 at either end.
  static float HandleScale(float Position);

  void OnCreate() override;
};

}  // namespace tv
