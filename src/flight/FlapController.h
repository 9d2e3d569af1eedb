#pragma once
#include "platform/core/Quaternion.h"
#include "platform/scene/Component.h"

namespace tv {

// A control surface following the pilot's smoothed stick: elevators pitch, ailerons roll.
class FlapController : public Component {
 public:
  enum class Type { Pitch = 0, Roll = 1 };
  Type SelectedType = Type::Pitch;
  Quaternion OriginalLocalRot;
  float Angle = 0, LastAngle = 0;
  float MaxAngle = 20;
  bool IsBroken = false;

  void ResetFlap();
  void PartBroken() { IsBroken = true; }
  void Advance(float dt);

  void OnCreate() override;
  void OnFrame() override;
};

}  // namespace tv
