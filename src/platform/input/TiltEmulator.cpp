#include "platform/input/TiltEmulator.h"

#include <cmath>

#include "platform/core/Mathf.h"

namespace tv {

Vector3 TiltEmulator::GravityFor(float rollDegrees, float pitchDegrees) {
  // Tilting the flat phone by roll about its long axis, then by pitch about its short axis:
  // a rotation of world gravity, so the result always has length 1.
  float r = rollDegrees * Mathf::Deg2Rad;
  float p = pitchDegrees * Mathf::Deg2Rad;
  return {std::sin(r) * std::cos(p), std::sin(p), -std::cos(r) * std::cos(p)};
}

void TiltEmulator::SetAngles(float rollDegrees, float pitchDegrees) {
  roll_ = Mathf::Clamp(rollDegrees, -MaxAngle, MaxAngle);
  pitch_ = Mathf::Clamp(pitchDegrees, -MaxAngle, MaxAngle);
}

float TiltEmulator::Step(float angle, float input, float dt) const {
  if (!std::isfinite(input)) input = 0.0f;
  input = Mathf::Clamp(input, -1.0f, 1.0f);
  if (input != 0.0f) return Mathf::MoveTowards(angle, input * MaxAngle, TiltSpeed * dt);
  float eased = angle * std::exp(-ReturnRate * dt);
  return std::fabs(eased) < 1e-3f ? 0.0f : eased;
}

void TiltEmulator::Update(float roll, float pitch, float dt) {
  if (!(dt > 0.0f)) return;
  roll_ = Step(roll_, roll, dt);
  pitch_ = Step(pitch_, pitch, dt);
}

}  // namespace tv
