#pragma once
#include <functional>
#include <string>

#include "platform/core/Vector3.h"

namespace tv {

class FlightHandler;
class FlightManager;
class Rigidbody;

// Flies an aircraft through the pilot's controls only: engine button, throttle, stick, gear.
// It takes off, climbs, flies a racetrack circuit (two 180° right turns with a level leg at
// full throttle between them), lines up with the runway again, descends and lands. Missions
// and the demo reuse it through their own control bindings.
class Autopilot {
 public:
  struct Controls {
    std::function<void()> PressEngine;
    std::function<void()> PressGear;
    std::function<void(float)> SetThrottle;
    std::function<void(float, float)> SetStick;  // x roll (+ right), y pitch (+ nose down)
  };
  enum class Phases { Start, TakeOffRoll, Climb, TurnOut, Downwind, TurnIn, Final, Flare, Rollout, Done, Failed };

  struct Report {
    float TakeoffDistance = 0;  // from brake release to the wheels leaving the ground
    float TopSpeed = 0;         // the highest forward speed in level flight
    float LandingRoll = 0;      // from touch-down to standstill
    bool Landed = false;
    bool Crashed = false;
    float MaxTouchdownSink = 0;
    std::string Note;
  };

  Autopilot(FlightManager& fm, FlightHandler& plane, Controls controls);

  // The runway to take off from and land on again: its start and its heading (degrees, 0 = +z,
  // 90 = +x). The circuit turns right.
  Vector3 RunwayStart;
  float RunwayHeading = 0;
  float CruiseAltitude = 120;  // world units above ground
  float UpwindLength = 2500;
  float DownwindLength = 1200;
  // False lands with the gear still up (a belly landing).
  bool LowerGearForLanding = true;
  // Called once per frame after the frame ran.
  void Update(float dt);
  Phases Phase() const { return phase_; }
  const Report& Result() const { return report_; }
  bool Finished() const { return phase_ == Phases::Done || phase_ == Phases::Failed; }
  static const char* PhaseName(Phases p);

 private:
  void Fly(float pitchTarget, float bankTarget);
  float HoldAltitude(float target) const;
  float HoldHeading(float target) const;
  float TrackHeading(float x) const;
  // Heading relative to the runway's.
  float Heading() const;
  Vector3 RunwayCoordinates(const Vector3& world) const;
  void Enter(Phases p);
  // The report's touch-down sink and top speed, from this frame.
  void Measure(const Rigidbody& rb, bool onGround, float dt);
  // One per phase of the circuit; each may enter the next.
  void FlyTakeOffRoll(const Vector3& pos, bool onGround);
  void FlyClimb(const Vector3& pos);
  void FlyCircuit(const Vector3& pos);
  void FlyFinal(const Vector3& pos, float dt);
  void FlyFlare(const Vector3& pos, bool onGround);
  void FlyRollout(const Vector3& pos, bool onGround, float dt);

  FlightManager& fm_;
  FlightHandler& plane_;
  Controls c_;
  Phases phase_ = Phases::Start;
  Report report_;
  float phaseTime_ = 0;
  float startZ_ = 0;
  float touchdownZ_ = 0;
  float turnStartHeading_ = 0;
  float legStartZ_ = 0;
  float groundTime_ = 0;
  bool wasOnGround_ = true;
  bool gearRaised_ = false;
  float alignedTime_ = 0;
};

}  // namespace tv
