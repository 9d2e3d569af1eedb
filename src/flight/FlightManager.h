#pragma once
#include "platform/scene/Component.h"

namespace tv {

// Supervises the flight. The shell sets the aircraft strength from the difficulty and asks for
// the camera's far clip after a quality change.
class FlightManager : public Component {
 public:
  static inline FlightManager* Instance = nullptr;
  // Multiplies the part damage thresholds: Hard 25, Normal 50, Easy 100.
  float BreakForceMultiplier = 50;
  // Far clip of the chase camera for the stored quality level.
  float CameraFarClip = 17500;

  void OnCreate() override { Instance = this; }
  void OnDestroy() override {
    if (Instance == this) Instance = nullptr;
  }
  // 10000 for Low, 17500 for Mid, 50000 for High, from the stored setting.
  void QualitySettingsChanged();
};

}  // namespace tv
