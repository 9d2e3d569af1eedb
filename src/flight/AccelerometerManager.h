#pragma once
#include "platform/core/Matrix4x4.h"
#include "platform/core/Vector3.h"
#include "platform/scene/Component.h"

namespace tv {

// The phone's tilt as the stick of the tilt control mode: smoothed, and calibrated so the
// attitude the player held at the start of a flight reads as neutral.
class AccelerometerManager : public Component {
 public:
  static inline AccelerometerManager* Instance = nullptr;
  // The smoothed gravity reading as measured (screen axes), before the face-away fold below.
  Vector3 RawSmoothedAngle;
  float LerpSpeed = 20;
  Matrix4x4 CalibrationMatrix = Matrix4x4::Identity();

  // Smoothed, calibrated tilt from the device reading, on unscaled time so it follows while
  // paused.
  Vector3 GetAngle(bool DoInstant);
  // The same step for a given reading and blend factor (1 = jump to the reading).
  Vector3 FilterReading(const Vector3& reading, float blend);
  // Makes the present tilt the neutral one.
  void SetCalibrationAngle();
  void CalibrateTo(const Vector3& reading);

  // With the screen turned away from the player the pitch reading is folded so pushing past
  // the horizontal keeps reading nose-down (up to full) rather than flipping back.
  static Vector3 FoldFaceAway(Vector3 v);

  void OnCreate() override { Instance = this; }
  void OnDestroy() override {
    if (Instance == this) Instance = nullptr;
  }
};

}  // namespace tv
