/*
 * Computes the engine's target and output, the height readings and the rules of the special
 * abilities from plain inputs, holding no state of its own. Target sets what the engine aims for
 * and reports stall changes; Output then moves the engine percentage towards it at a rate chosen
 * by PickResponse. The caller keeps the percentage, the stall flag and the lock between frames.
 */
#include "flight/EngineModel.h"

#include <cmath>

#include "flight/FlightModel.h"
#include "platform/core/Mathf.h"

namespace tv {

EngineModel::TargetResult EngineModel::Target(const TargetInputs& in) {
  TargetResult out;
  float target = 0;
  if (in.IsEngineStarted) {
    float throttle = in.TotalEngines <= 1 ? in.ThrottleMiddle : (in.ThrottleLeft + in.ThrottleRight) * 0.5f;
    target = throttle * (in.IsDrivingGearForward ? 1.0f : -1.0f);
    // Braking replaces the throttle with a full push against the motion, and with 0 below a speed
    // ratio of 0.1 so that it does not drive the aircraft the other way.
    if (in.IsBraking) target = in.SpeedRatio < 0.1f ? 0.0f : (in.PlaneSpeed > 0 ? -1.0f : 1.0f);
  } else if (!in.IsOnGround && in.IsBraking) {
    target = in.SpeedRatio < 0.1f ? 0.0f : -1.0f;
  }
  out.EngineTarget = target;
  if (in.PublicAltitude < 50 || in.IsOnGround) return out;

  const float P = FlightModel::FixedDegrees(in.EulerX);
  float C = 0;
  // Nose up is negative. With a maximum pitch of 35, a pitch of -27.5 is halfway from 20 to 35 and
  // costs 0.75, so full throttle gives a target of 0.25.
  if (P < -20) {
    C = Mathf::Lerp(0, -1.5f, Mathf::InverseLerp(20, in.MaxPitchAngle, std::fabs(P)));
    // A stall is reported as a change, so the caller must feed IsStalled back in or it would be
    // reported again on the next frame.
    if (in.PlaneSpeed <= 50 && !in.IsStalled)
      out.Stall = StallChange::Stalled;
    else if (in.PlaneSpeed > 50 && in.IsStalled)
      out.Stall = StallChange::Recovered;
  } else if (P > 20) {
    if (in.IsStalled) out.Stall = StallChange::Recovered;
    if (P <= 45)
      C = Mathf::Lerp(0, in.IsLandingGearDown ? 0.25f : 0.5f, Mathf::InverseLerp(20, 45, P));
    else
      C = Mathf::Lerp(0.5f, 1.5f, Mathf::InverseLerp(45, 60, P));
  }
  out.EngineTarget = Mathf::Clamp(target + C, -2.5f, 2.0f);
  return out;
}

EngineModel::Response EngineModel::PickResponse(const PlaneConfig& c, float target, float percent, bool forward,
                                                bool grounded) {
  Response r;
  // In reverse the target is normally negative, so a target below the current percentage means
  // speeding up.
  if (!forward) {
    if (target <= percent) {
      r.Multiplier = c.AccelSpeedUpReverseGrounded;
    } else {
      r.Multiplier = c.AccelSlowDownReverseGrounded;
      r.Slowing = !grounded;
    }
    return r;
  }
  const bool rising = target >= percent;
  const auto pick = [&](float upG, float up, float downG, float down) {
    if (rising) return grounded ? upG : up;
    return grounded ? downG : down;
  };
  if (target >= 0.8f)
    r.Multiplier = pick(c.AccelSpeedUpMaxGrounded, c.AccelSpeedUpMax, c.AccelSlowDownMaxGrounded, c.AccelSlowDownMax);
  else if (target >= 0.5f)
    r.Multiplier = pick(c.AccelSpeedUpMidHighGrounded, c.AccelSpeedUpMidHigh, c.AccelSlowDownMidHighGrounded,
                        c.AccelSlowDownMidHigh);
  else if (target >= 0.1f)
    r.Multiplier =
        pick(c.AccelSpeedUpMidLowGrounded, c.AccelSpeedUpMidLow, c.AccelSlowDownMidLowGrounded, c.AccelSlowDownMidLow);
  else
    r.Multiplier = pick(c.AccelSpeedUpMinGrounded, c.AccelSpeedUpMin, c.AccelSlowDownMinGrounded, c.AccelSlowDownMin);
  r.Slowing = !rising && !grounded;
  return r;
}

float EngineModel::Output(const PlaneConfig& config, float percent, float target, float dt, bool forward,
                          bool grounded) {
  Response r = PickResponse(config, target, percent, forward, grounded);
  float rate = config.AccelerationSpeed * r.Multiplier;
  // Slowing in the air scales the rate by percent * (1 - target): 0.8 heading for 0.5 gives a
  // factor of 0.4.
  if (r.Slowing) rate *= percent - percent * target;
  float next = Mathf::Lerp(percent, target, dt * rate);
  // A result that is not finite is dropped, as it would otherwise carry into all later frames.
  return std::isfinite(next) ? next : percent;
}

int EngineModel::PublicAltitude(float altitude) { return Mathf::RoundToInt(static_cast<double>(altitude) * 4.0); }

float EngineModel::Altitude(const AltitudeInputs& in) {
  if (!in.HasHit) return in.FixedAltitude;
  if (in.IsOnGround) return 0;
  return Mathf::Clamp(in.HitDistance - 0.05f, 0.0f, 2147483648.0f);
}

float EngineModel::NearClip(float altitude, float fixedAltitude, bool isOnGround) {
  if (altitude <= 50 || fixedAltitude <= 50 || isOnGround) return 0;
  return altitude * 0.1f;
}

bool EngineModel::PlaneHasSpecial(int id) {
  return id == 0 || id == 2 || id == 6 || id == 7 || id == 8 || id == 9 || id == 11;
}

EngineModel::LockChange EngineModel::SpecialLockRule(int id, bool isOnGround, float q, bool locked) {
  if (!HasReverseThrust(id)) return LockChange::None;
  bool slow = isOnGround || q < 0.1f;
  if (slow && !locked) return LockChange::Lock;
  if (!slow && locked) return LockChange::Unlock;
  return LockChange::None;
}

std::string_view EngineModel::LockedSpecialMessage(int id, bool isOnGround, float q) {
  if (HasReverseThrust(id)) {
    if (isOnGround) return "必须离开地面才能使用发动机反推!";
    if (q < 0.1f) return "速度太低，无法安全使用发动机反推!";
    return {};
  }
  if (id == 2 || id == 7) return "必须离地更高才能喷水!";
  if (id == 9) return "货物已经下降!";
  return {};
}

}  // namespace tv
