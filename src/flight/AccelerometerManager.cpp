#include "flight/AccelerometerManager.h"

#include <cmath>

#include "platform/core/Quaternion.h"
#include "platform/input/Input.h"
#include "platform/loop/Time.h"

namespace tv {

namespace {
bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
}  // namespace

Vector3 AccelerometerManager::FoldFaceAway(Vector3 v) {
  if (v.z > 0) v.y = v.y >= 0 ? 2 * v.y + 1 : -1.0f;
  return v;
}

Vector3 AccelerometerManager::FilterReading(const Vector3& reading, float blend) {
  // A broken sensor sample must not stick in the filter for good.
  Vector3 target = Finite(reading) ? reading : RawSmoothedAngle;
  // The stored value stays the plain smoothed reading; folding it back into the filter would
  // feed on itself every frame while the screen faces away.
  RawSmoothedAngle = Vector3::Lerp(RawSmoothedAngle, target, blend);
  return CalibrationMatrix.MultiplyVector(FoldFaceAway(RawSmoothedAngle));
}

Vector3 AccelerometerManager::GetAngle(bool DoInstant) {
  return FilterReading(Input::Acceleration(), DoInstant ? 1.0f : LerpSpeed * Time::UnscaledDeltaTime());
}

void AccelerometerManager::CalibrateTo(const Vector3& reading) {
  FilterReading(reading, 1.0f);
  // FromToRotation is defined for a zero reading (identity) and for the exact opposite
  // (half a turn about a fixed axis).
  Quaternion r = Quaternion::FromToRotation(Vector3(0, 0, -1), RawSmoothedAngle);
  CalibrationMatrix = Matrix4x4::TRS(Vector3::Zero(), r, Vector3::One()).Inverse();
}

void AccelerometerManager::SetCalibrationAngle() { CalibrateTo(Input::Acceleration()); }

}  // namespace tv
