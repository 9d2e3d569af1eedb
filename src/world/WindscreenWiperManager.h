#pragma once
#include <vector>

#include "platform/core/Quaternion.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

namespace tv {

// Swings the windscreen blades of the aircraft flown: each wipe turns every blade 90 degrees
// and back, and with an interval a new wipe starts that long after the last one came to rest.
class WindscreenWiperManager : public Component {
 public:
  static inline WindscreenWiperManager* Instance = nullptr;

  std::vector<Ref<GameObject>> WindScreenWipers;
  std::vector<Quaternion> InitWiperRotations;
  float RotationSpeed = 0;     // wipe fractions per second; 0 or less stops all wiper work
  float RotationInterval = 0;  // seconds between wipes; 0: no new wipe
  float RotationPercentage = 0;
  float TargetPercentage = 0;
  float TimeSinceLastClean = 0;

  void SetWiperSpeed(float Rotation, float Interval);
  void ResetWipers();

  void OnCreate() override;
  void OnActivate() override;
  void OnDeactivate() override;
  void OnFrame() override;

 private:
  void Swing(float dt);
};

}  // namespace tv
