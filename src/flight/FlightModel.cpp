/*
 * Computes one step of arcade flight from plain numbers: target spin, lift and sink, damping,
 * thrust and the sound and trail levels. Nothing is stored between calls, so the caller must hand
 * the smoothed stick and the returned PlaneRollValue back in on the next step. Rotation does most
 * of the work, building on the angle, roll, scale and steering helpers.
 */
#include "flight/FlightModel.h"

#include <cmath>

#include "platform/core/Mathf.h"

namespace tv {

float FlightModel::FixedDegrees(float angle) {
  if (!std::isfinite(angle)) return 0;
  float a = std::fmod(angle, 360.0f);
  // fmod keeps the sign of its input, so -190 needs this turn to reach 170; 350 becomes -10 on the
  // next line.
  if (a < 0) a += 360.0f;
  if (a > 180.0f) a -= 360.0f;
  return a;
}

float FlightModel::RollPercent(float zRotation, int direction, float maxRoll) {
  float a = FixedDegrees(zRotation);
  float limit = direction == 1 ? maxRoll : -maxRoll;
  if (limit == 0) return a == 0 ? 0.0f : (((a > 0) == (direction == 1)) ? 1.0f : 0.0f);
  // Dividing by a signed limit makes the commanded side positive: z 350 with direction 2 and
  // maxRoll 25 is -10 / -25 = 0.4. A bank to the other side goes negative and clamps to 0.
  return Mathf::Clamp01(a / limit);
}

bool FlightModel::IsValidRoll(float zRotation, int direction, float maxRoll) {
  float a = FixedDegrees(zRotation);
  return direction == 1 ? a < maxRoll : a > -maxRoll;
}

float FlightModel::SpeedRatio(float planeSpeed, float maxSpeed) {
  // The negated test also rejects a NaN maxSpeed, which `maxSpeed <= 0` would let through.
  if (!(maxSpeed > 0) || !std::isfinite(planeSpeed)) return 0;
  return planeSpeed / maxSpeed;
}

float FlightModel::RotationScale(float enginePercent, float dt) {
  float e2 = enginePercent * enginePercent;
  return Mathf::Clamp(e2 * e2, 0.2f, 0.45f) * (dt / 0.033f);
}

Vector2 FlightModel::SmoothStick(Vector2 current, Vector2 raw, float dt, float totalTimeInLevel) {
  if (totalTimeInLevel < 2.0f) return Vector2::Zero();
  return {Mathf::Lerp(current.x, Mathf::Clamp(raw.x, -1, 1), 2 * dt),
          Mathf::Lerp(current.y, Mathf::Clamp(raw.y, -1, 1), 2 * dt)};
}

Vector2 FlightModel::TiltToStick(const Vector3& angle) {
  return {Mathf::Clamp(2 * angle.x, -1, 1), Mathf::Clamp(4 * angle.y, -1, 1)};
}

float FlightModel::SteeringRate(float stickX, float enginePercent, float planeSpeed) {
  float s = enginePercent < 0 ? -1.0f : 1.0f;
  // The cap falls from 0.3 at rest to 0.05 from a speed of about 42, so the same stick turns less
  // in a fast roll.
  float cap = Mathf::Clamp(0.3f * (1 - Mathf::Clamp01(planeSpeed / 50)), 0.05f, 0.3f);
  return s * stickX * Mathf::Clamp(2 * std::fabs(enginePercent), 0, cap);
}

float FlightModel::TurbulenceAmplitude(float speedRatio, int weatherState) {
  return speedRatio * static_cast<float>(weatherState) * 0.2f;
}

FlightModel::RotationResult FlightModel::Rotation(const RotationInputs& in) {
  RotationResult out;
  const float dt = in.Dt;
  const float S = RotationScale(in.EnginePercent, dt);
  const float x = in.Stick.x, y = in.Stick.y;
  const float P = FixedDegrees(in.EulerX);
  const float R = FixedDegrees(in.EulerZ);
  const float Q = in.SpeedRatio;
  const float J = in.Jitter;
  const bool inverted = R < -90 || R > 90;
  const int d = x > 0 ? 2 : 1;

  Vector3 T;
  Vector3 V;
  if (in.IsOnGround) {
    if (in.IsLandingGearDown || in.IsOverWater) T += Vector3::Up() * SteeringRate(x, in.EnginePercent, in.PlaneSpeed);
  } else {
    float F = RollPercent(in.EulerZ, d, in.MaxRoll);
    float gain = in.MaxRoll * S * in.RollRate;
    // Upright, the stick asks for a bank, not a rate: x 0.5 at 10 of 25 degrees leaves 0.5 - 0.4 =
    // 0.1, and the sign flips once the bank exceeds the stick. Inverted, the raw stick drives the
    // roll, but only from 0.4 deflection.
    if (x > 0 && (!inverted || std::fabs(x) >= 0.4f)) {
      V = in.ForceDirection * (-gain) * (inverted ? x : x - F);
    } else if (x < 0 && (!inverted || std::fabs(x) >= 0.4f)) {
      V = in.ForceDirection * gain * (inverted ? x : std::fabs(x) - F);
    }
  }

  if (in.IsDrivingGearForward) {
    const float G = S * in.PitchRate;
    if (in.IsOnGround) {
      out.Pitch = in.Right * (G * y * Mathf::InverseLerp(0, in.UpliftFactor, Q));
    } else {
      bool boost = inverted ? y < -0.05f : y > 0.05f;
      Vector3 U = in.Right * (G * (J / 3 + y) * (boost ? 1.2f : 1.0f) * Q);
      // Fades pitch out towards the limit: 17.5 of 35 degrees halves it. A limit of 90 or more
      // turns the fade off.
      if (in.MaxPitchAngle < 90) {
        float limit = in.MaxPitchAngle > 0 ? Mathf::Clamp01(std::fabs(P) / in.MaxPitchAngle) : 1.0f;
        if ((!boost && P < 0) || (boost && P > 0)) U *= 1 - limit;
      }
      // Below speed 80 a pitch term is added that grows as speed falls. It comes after the fade,
      // so the pitch limit doesn't weaken it.
      float K = Mathf::Clamp01(in.PlaneSpeed / 80);
      if (K < 1 && P < 60) {
        Vector3 drop = in.Right * (G * 1.25f * 2 * (1 - K));
        if (inverted)
          U -= drop;
        else
          U += drop;
      }
      out.Pitch = U;
    }
    T += out.Pitch;
  }

  Vector3 gust = in.ForceDirection * (in.Turbulence - J);
  // Two lerps in a row: with dt 0.02 each passes 10%, so a gust enters at 1% per step while the
  // roll command enters at 10%.
  Vector3 rollTarget = Vector3::Lerp(V, V + gust, 5 * dt);
  out.PlaneRollValue = Vector3::Lerp(in.PlaneRollValue, rollTarget, 5 * dt);

  if (!inverted && in.MaxRoll != 0) T += Vector3::Up() * (S * in.YawRate * (J - R / in.MaxRoll));

  if (in.TotalEngines > 1) {
    float D = in.ThrottleLeft - in.ThrottleRight;
    T += in.Up * (0.25f * D * Q);
    T -= in.Forward * (0.18f * D * Q);
  }

  // Past the roll limit the smoothed roll is left out of the target but still returned, so
  // smoothing carries on.
  if (IsValidRoll(in.EulerZ, d, in.MaxRoll)) T += out.PlaneRollValue;
  out.Target = T;
  out.Roll = V;
  return out;
}

FlightModel::LiftResult FlightModel::Lift(const LiftInputs& in) {
  LiftResult out;
  const float W = in.Weight;
  float L = Mathf::InverseLerp(0, in.UpliftFactor, in.SpeedRatio) * W;
  if (L > W) L = W;
  // Order matters: these two overrides replace the speed-based lift with a full weight downwards.
  if (in.HasMadeValidLandingTouchDown) L = -W;
  if (in.SpeedRatio < 0.3f && in.PublicAltitude > 6000) L = -W;
  out.Lift = L;
  // Sink fades out by a speed ratio of one third; a negative FallingSpeed clamps to 0.
  out.Sink = Mathf::Clamp(in.FallingSpeed * W * (1 - Mathf::Clamp(3 * in.SpeedRatio, 0, 1)) * 10, 0, 150000);
  return out;
}

FlightModel::DampingResult FlightModel::Damping(bool isCrashed, bool isControllable, bool isOnGround, float planeSpeed,
                                                float engineTarget, bool isLandingGearDown) {
  DampingResult out;
  if (isCrashed || !isControllable) {
    // LinearFactor stays 1 and SetsDrag false here.
    out.AngularFactor = 0.98f;
    return out;
  }
  out.AngularFactor = 0.99f;
  out.LinearFactor = 0.96f;
  float slow = Mathf::Clamp01(planeSpeed / 10);
  if (isOnGround && slow < 1 && std::fabs(engineTarget) <= 0.1f && planeSpeed >= 0)
    out.LinearFactor = Mathf::Clamp(slow, 0.9f, 0.96f);
  out.SetsDrag = true;
  if (isOnGround)
    out.Drag = isLandingGearDown ? 0.2f : 2.0f;
  else
    out.Drag = (isLandingGearDown && planeSpeed >= 0) ? 0.2f : 0.0f;
  return out;
}

Vector3 FlightModel::ThrustDeltaV(const Vector3& forceDirection, float forwardForce, float enginePercent, float dt) {
  return forceDirection * (forwardForce * enginePercent * dt * dt);
}

float FlightModel::WindVolume(float speedRatio, float fallingSpeed) {
  return Mathf::Clamp(speedRatio + Mathf::Clamp(fallingSpeed / 200, 0, 0.2f), 0, 1);
}

float FlightModel::ContrailAlpha(float speedRatio) { return Mathf::Clamp(speedRatio - 0.4f, 0, 0.5f); }

float FlightModel::HardLandingThreshold(float groundHitForceForGroundCrash, float gravityY, bool isLandingGearDown) {
  return groundHitForceForGroundCrash * std::fabs(gravityY) * (isLandingGearDown ? 1.0f : 0.5f);
}

}  // namespace tv
