#pragma once
#include "platform/core/Vector3.h"

namespace tv {

// A phone held in landscape whose tilt follows the steering input: holding a direction tilts
// it toward a limit, letting go eases it back to lying flat, face up. The reading is the unit
// gravity vector in screen axes (x right, y up the screen, z toward the viewer), so flat face
// up reads (0, 0, -1), lowering the right edge gives x > 0 and lowering the top edge y > 0.
class TiltEmulator {
 public:
  float MaxAngle = 45.0f;   // degrees, for roll and pitch alike
  float TiltSpeed = 90.0f;  // degrees per second while a direction is held
  float ReturnRate = 4.0f;  // per second, the exponential ease back to flat

  // roll: + lowers the right edge; pitch: + lowers the top edge (nose down). Each in [-1, 1].
  void Update(float roll, float pitch, float dt);
  void Reset() { roll_ = pitch_ = 0.0f; }
  void SetAngles(float rollDegrees, float pitchDegrees);

  float RollDegrees() const { return roll_; }
  float PitchDegrees() const { return pitch_; }
  Vector3 Gravity() const { return GravityFor(roll_, pitch_); }

  static Vector3 GravityFor(float rollDegrees, float pitchDegrees);

 private:
  float Step(float angle, float input, float dt) const;
  float roll_ = 0.0f;
  float pitch_ = 0.0f;
};

}  // namespace tv
