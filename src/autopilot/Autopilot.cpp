#include "autopilot/Autopilot.h"

#include <cmath>

#include "flight/FlightHandler.h"
#include "flight/FlightManager.h"
#include "platform/core/Mathf.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/Transform.h"

namespace tv {

Autopilot::Autopilot(FlightManager& fm, FlightHandler& plane, Controls controls)
    : fm_(fm), plane_(plane), c_(std::move(controls)) {}

const char* Autopilot::PhaseName(Phases p) {
  switch (p) {
    case Phases::Start: return "start";
    case Phases::TakeOffRoll: return "take-off roll";
    case Phases::Climb: return "climb";
    case Phases::TurnOut: return "turn out";
    case Phases::Downwind: return "downwind";
    case Phases::TurnIn: return "turn in";
    case Phases::Final: return "final";
    case Phases::Flare: return "flare";
    case Phases::Rollout: return "rollout";
    case Phases::Done: return "done";
    case Phases::Failed: return "failed";
  }
  return "?";
}

float Autopilot::Heading() const {
  Vector3 f = plane_.GetTransform().Forward();
  return Mathf::DeltaAngle(RunwayHeading, std::atan2(f.x, f.z) * Mathf::Rad2Deg);
}

Vector3 Autopilot::RunwayCoordinates(const Vector3& world) const {
  const float h = RunwayHeading * Mathf::Deg2Rad;
  const Vector3 along(std::sin(h), 0, std::cos(h)), right(std::cos(h), 0, -std::sin(h));
  const Vector3 rel = world - RunwayStart;
  return {Vector3::Dot(rel, right), world.y, Vector3::Dot(rel, along)};
}

void Autopilot::Enter(Phases p) {
  phase_ = p;
  phaseTime_ = 0;
}

// Pitch target in degrees (negative = nose up, as the attitude reads) and bank target in
// degrees (positive = right wing down); the stick follows with gentle proportional gains so
// the smoothing lag of the stick never makes the loops ring.
void Autopilot::Fly(float pitchTarget, float bankTarget) {
  const PlaneConfig& cfg = fm_.GetActivePlaneConfig();
  float y = Mathf::Clamp(0.1f * (pitchTarget - plane_.GetPitchDegrees()), -1, 1);
  float maxRoll = cfg.MaxRoll > 0 ? cfg.MaxRoll : 25;
  float x = Mathf::Clamp(bankTarget / maxRoll, -1, 1);
  c_.SetStick(x, y);
}

float Autopilot::HoldAltitude(float target) const { return Mathf::Clamp(-(target - fm_.Altitude) * 0.12f, -10, 6); }

// The heading that closes on the take-off line (x = 0) at a tenth of the offset per second.
float Autopilot::TrackHeading(float x) const {
  float speed = std::fmax(plane_.PlaneSpeed, 20.0f);
  return std::atan2(Mathf::Clamp(-0.06f * x, -20, 20), speed) * Mathf::Rad2Deg;
}

float Autopilot::HoldHeading(float target) const {
  const PlaneConfig& cfg = fm_.GetActivePlaneConfig();
  float err = Mathf::DeltaAngle(Heading(), target);
  // The turn rate damps the loop: bank lags the stick by a couple of seconds.
  float turnRate = plane_.SelfRigidbody ? plane_.SelfRigidbody->AngularVelocity().y * Mathf::Rad2Deg : 0.0f;
  return Mathf::Clamp(err * 2.0f - turnRate * 6.0f, -cfg.MaxRoll, cfg.MaxRoll);
}

void Autopilot::Update(float dt) {
  if (Finished()) return;
  phaseTime_ += dt;
  Rigidbody* rb = plane_.SelfRigidbody.Get();
  if (!rb) return;
  // x across the runway (+ right of the line), z along it from its start.
  const Vector3 pos = RunwayCoordinates(rb->Position());
  const bool onGround = fm_.IsOnGround;
  if (fm_.IsCrashed) {
    report_.Crashed = true;
    report_.Note = std::string("crashed during ") + PhaseName(phase_);
    Enter(Phases::Failed);
    return;
  }
  Measure(*rb, onGround, dt);
  switch (phase_) {
    case Phases::Start:
      startZ_ = pos.z;
      c_.PressEngine();
      c_.SetThrottle(1);
      c_.SetStick(0, 0);
      Enter(Phases::TakeOffRoll);
      break;
    case Phases::TakeOffRoll: FlyTakeOffRoll(pos, onGround); break;
    case Phases::Climb: FlyClimb(pos); break;
    case Phases::TurnOut:
    case Phases::Downwind:
    case Phases::TurnIn: FlyCircuit(pos); break;
    case Phases::Final: FlyFinal(pos, dt); break;
    case Phases::Flare: FlyFlare(pos, onGround); break;
    case Phases::Rollout: FlyRollout(pos, onGround, dt); break;
    case Phases::Done:
    case Phases::Failed: break;
  }
}

void Autopilot::Measure(const Rigidbody& rb, bool onGround, float dt) {
  if (!wasOnGround_ && onGround)
    report_.MaxTouchdownSink = std::fmax(report_.MaxTouchdownSink, fm_.GroundHitForce / dt);
  wasOnGround_ = onGround;
  // Level, wings-level flight at full throttle measures the top speed.
  const bool fullPower = phase_ == Phases::Climb || phase_ == Phases::TurnOut || phase_ == Phases::Downwind;
  if (fullPower && fm_.Altitude > 30 && std::fabs(rb.Velocity().y) < 1.5f && std::fabs(plane_.GetRollDegrees()) < 5)
    report_.TopSpeed = std::fmax(report_.TopSpeed, plane_.PlaneSpeed);
}

void Autopilot::FlyTakeOffRoll(const Vector3& pos, bool onGround) {
  const PlaneConfig& cfg = fm_.GetActivePlaneConfig();
  // Rotate once the nose has authority; keep the line with the nose wheel.
  float steer = Mathf::Clamp(-pos.x * 0.2f, -1, 1);
  float pull = plane_.PlaneSpeed >= cfg.UpliftFactor * cfg.MaxSpeed * 1.1f ? -0.8f : 0.0f;
  c_.SetStick(steer, pull);
  if (!onGround && fm_.Altitude > 2) {
    report_.TakeoffDistance = pos.z - startZ_;
    Enter(Phases::Climb);
  } else if (phaseTime_ > 90) {
    report_.Note = "never left the ground";
    Enter(Phases::Failed);
  }
}

void Autopilot::FlyClimb(const Vector3& pos) {
  if (!gearRaised_ && fm_.Altitude > 30 && c_.PressGear) {
    // Fixed gear stays down (the controller says so in the log); retractable gear folds.
    c_.PressGear();
    gearRaised_ = true;
  }
  Fly(HoldAltitude(CruiseAltitude), HoldHeading(0));
  if (pos.z - startZ_ > UpwindLength && fm_.Altitude > CruiseAltitude * 0.8f) {
    turnStartHeading_ = Heading();
    Enter(Phases::TurnOut);
  }
}

// The racetrack at cruise height: a full-bank turn, the downwind leg, a full-bank turn back.
void Autopilot::FlyCircuit(const Vector3& pos) {
  const float fullBank = fm_.GetActivePlaneConfig().MaxRoll;
  switch (phase_) {
    case Phases::TurnOut:
      Fly(HoldAltitude(CruiseAltitude), fullBank);
      if (phaseTime_ > 3 && std::fabs(Mathf::DeltaAngle(Heading(), 180)) < 25) {
        legStartZ_ = pos.z;
        Enter(Phases::Downwind);
      }
      break;
    case Phases::Downwind:
      Fly(HoldAltitude(CruiseAltitude), HoldHeading(180));
      if (legStartZ_ - pos.z > DownwindLength) Enter(Phases::TurnIn);
      break;
    case Phases::TurnIn:
      Fly(HoldAltitude(CruiseAltitude), fullBank);
      if (phaseTime_ > 3 && std::fabs(Mathf::DeltaAngle(Heading(), 0)) < 25) Enter(Phases::Final);
      break;
    default: break;
  }
}

void Autopilot::FlyFinal(const Vector3& pos, float dt) {
  const PlaneConfig& cfg = fm_.GetActivePlaneConfig();
  // Converge on the take-off line, then a shallow descent at moderate power.
  if (LowerGearForLanding && !fm_.IsLandingGearDown && c_.PressGear) c_.PressGear();
  float track = TrackHeading(pos.x);
  // Hold a low circuit height until settled on the line, then a shallow descent.
  const bool aligned = std::fabs(pos.x) < 8 && std::fabs(Mathf::DeltaAngle(Heading(), 0)) < 3;
  if (aligned) alignedTime_ += dt;
  // A glide that sinks about 4 units/s whatever the approach speed.
  const float speed = std::fmax(plane_.PlaneSpeed, 30.0f);
  const float glide = Mathf::Clamp(std::asin(Mathf::Clamp(4.0f / speed, 0, 1)) * Mathf::Rad2Deg, 0.8f, 3.0f);
  float pitch = alignedTime_ > 3 ? glide : HoldAltitude(CruiseAltitude * 0.5f);
  c_.SetThrottle(Mathf::Clamp(1.7f * cfg.UpliftFactor, 0.4f, 0.8f));
  Fly(pitch, HoldHeading(track));
  if (alignedTime_ > 3 && fm_.Altitude < std::fmax(6.0f, plane_.PlaneSpeed * 0.04f)) Enter(Phases::Flare);
}

void Autopilot::FlyFlare(const Vector3& pos, bool onGround) {
  c_.SetThrottle(0);
  Fly(-1, HoldHeading(TrackHeading(pos.x)));
  if (onGround) {
    touchdownZ_ = pos.z;
    Enter(Phases::Rollout);
  } else if (phaseTime_ > 30) {
    report_.Note = "floated without touching down";
    Enter(Phases::Failed);
  }
}

void Autopilot::FlyRollout(const Vector3& pos, bool onGround, float dt) {
  c_.SetThrottle(0);
  c_.SetStick(Mathf::Clamp(-pos.x * 0.2f, -1, 1), 0);
  groundTime_ = onGround ? groundTime_ + dt : 0;
  if (plane_.PlaneSpeed <= 1 && groundTime_ > 1) {
    report_.LandingRoll = pos.z - touchdownZ_;
    report_.Landed = true;
    c_.PressEngine();
    Enter(Phases::Done);
  } else if (phaseTime_ > 60) {
    report_.Note = "did not stop";
    Enter(Phases::Failed);
  }
}

}  // namespace tv
