#pragma once
#include "platform/core/Quaternion.h"
#include "platform/scene/Component.h"

namespace tv {

// Spins a propeller with its engine: up to MaxSpeed over TimeToMax, settling at the throttle's
// share of it, and winding down when the engine stops or the aircraft crashes.
class PropellerController : public Component {
 public:
  float MaxSpeed = 50;  // degrees per second; aircraft set 1500-3000
  float TimeToMax = 5;
  float CurSpeed = 0;
  bool IsBroken = false;
  Quaternion OriginalLocalRot;
  float Angle = 0;
  int PropellerID = 0;
  int TotalEngines = 1;

  void ResetPropeller();
  void PartBroken() { IsBroken = true; }
  void Advance(float dt);

  void OnCreate() override;
  void OnFrame() override;
};

}  // namespace tv
