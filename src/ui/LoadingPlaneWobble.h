#pragma once
#include "platform/core/Quaternion.h"
#include "platform/core/Vector3.h"
#include "platform/scene/Component.h"

namespace tv {

// The loading screen's aircraft shakes a little around where it was placed, as in turbulence.
// The rotation offset is in degrees per axis, the position offset in the object's units.
class LoadingPlaneWobble : public Component {
 public:
  Quaternion InitialRotation;
  Vector3 InitialPosition;
  float WobbleAmount = 0.2f;

  void OnCreate() override;
  void OnFrame() override;
};

}  // namespace tv
