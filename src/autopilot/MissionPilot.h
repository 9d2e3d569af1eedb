#pragma once
#include <string>

#include "autopilot/Autopilot.h"
#include "platform/core/Vector3.h"

namespace tv {

class FlightHandler;
class FlightManager;

// Flies a mission the way a player does, through the cockpit's controls only: starts the engine,
// takes off along the runway it stands on, climbs clear of the terrain, flies the lit gate of the
// waypoint chain (and the bonus star when it lies on the way), then the landing zone the minimap
// marks: it lines up with that runway from several kilometres out, glides down, lowers the gear,
// flares, and stops inside the zone. A mission that moves on to a next goal or airport is flown
// on from where the aircraft stands.
class MissionPilot {
 public:
  enum class Intents { Land, Leave, Crash };
  enum class Phases { Start, TakeOffRoll, Climb, Enroute, Final, Flare, Rollout, Taxi, Stopped, Away, Dive };

  MissionPilot(FlightManager& fm, Autopilot::Controls controls, Intents intent = Intents::Land);

  // Called once per frame after the frame ran.
  void Update(float dt);
  Phases Phase() const { return phase_; }
  static const char* PhaseName(Phases p);
  // Seconds since the wheels left the ground (0 before).
  float AirborneSeconds() const { return airborne_; }
  bool HasLiftedOff() const { return liftedOff_; }

  // For a level's own tasks (PilotExtras): the plan's task and count, the controls, and a way
  // to fly towards a point at a height (never lower than the clearance) and throttle.
  std::string Task;
  int TaskCount = 0;
  Autopilot::Controls& Hands() { return c_; }
  FlightManager& Flight() { return fm_; }
  void FlyTo(const Vector3& target, float height, float throttle) { Steer(target, height, throttle); }

  // The lowest height above the ground kept on the way, and the margin over the highest terrain
  // of a leg.
  float MinClearance = 180;
  float LegMargin = 300;

 private:
  struct Runway {
    Vector3 Aim;        // touch-down point on the centre line
    Vector3 Direction;  // landing direction (horizontal, unit)
    float Length = 0;
    float Slope = 0.0524f;  // of the glide path (rise over run)
    bool Valid = false;
  };

  FlightHandler* Plane() const;
  void Fly(float pitchTarget, float bankTarget);
  float HoldHeading(float target) const;
  float PitchFor(float targetHeight, float gain, float climb, float dive) const;
  float Heading() const;  // degrees, 0 = +z
  void Enter(Phases p);
  bool FindLanding(Runway& out);
  float ApproachSlope(const Runway& r) const;
  Vector3 ApproachTarget(const Runway& r, const Vector3& p);
  bool NextWaypoint(Vector3& out) const;
  bool StarOnTheWay(const Vector3& next, Vector3& out) const;
  float LegHeight(const Vector3& from, const Vector3& to) const;
  float GroundAhead(float reach) const;
  void Steer(const Vector3& target, float height, float throttle);
  bool InsideTurn(const Vector3& target, float side) const;
  void MeasureTurn(float dt);
  float ApproachSpeed() const;
  float EntryDistance() const;
  float ThrottleFor(float speed, float dt);
  float GroundSteer(float cross, float headingErr) const;
  void UpdateGround();
  void UpdateEnroute(float dt);
  void UpdateFinal(float dt);
  void UpdateRollout(float dt);
  void UpdateTaxi();

  FlightManager& fm_;
  Autopilot::Controls c_;
  Intents intent_;
  Phases phase_ = Phases::Start;
  float phaseTime_ = 0;
  float airborne_ = 0;
  bool liftedOff_ = false;
  bool gearUp_ = false;
  bool sawGround_ = false;
  float groundAltitude_ = 0;
  Runway runway_;
  // The landing chosen for the marked zone, kept until the zone moves: choosing afresh each frame
  // flips between the runway's ends and the sides of its centre line as the aircraft moves.
  Runway landing_;
  Vector3 landingZone_;
  // Joining the final: out beside the centre line first (on one side, kept), or in onto it.
  enum class Joining { None, Outbound, Inbound };
  Joining joining_ = Joining::None;
  float joinSide_ = 1;
  Vector3 lastMarker_;  // of the zone the landing is for
  float stoppedTime_ = 0;
  float throttle_ = 0;
  float speedIntegral_ = 0;
  float turnRadius_ = 1500;
  // What the pilot steers for, for the trace.
  const char* aim_ = "";
  Vector3 aimAt_;
  float aimHeight_ = 0;
};

}  // namespace tv
