#include "autopilot/MissionPilot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "autopilot/PilotExtras.h"
#include "flight/FlightHandler.h"
#include "flight/FlightManager.h"
#include "missions/CollectableHandler.h"
#include "missions/LevelDataHandler.h"
#include "missions/WaypointHandler.h"
#include "platform/core/Mathf.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"
#include "views/MinimapManager.h"

namespace tv {

namespace {
constexpr float kGlideSlope = 0.0524f;  // tan 3°
constexpr float kEntryDistance = 6000;  // the final starts at least this far before the touch-down point
constexpr float kTouchDownInset = 180;  // from the threshold
constexpr float kTurnRoom = 4500;       // beside the centre line, to turn onto it
constexpr float kMapReach = 36000;      // turns stay this close to the centre (the map ends at 42000)

Vector3 Flat(const Vector3& v) { return {v.x, 0, v.z}; }
float BearingTo(const Vector3& from, const Vector3& to) {
  return std::atan2(to.x - from.x, to.z - from.z) * Mathf::Rad2Deg;
}
Vector3 RightOf(const Vector3& d) { return {d.z, 0, -d.x}; }
}  // namespace

MissionPilot::MissionPilot(FlightManager& fm, Autopilot::Controls controls, Intents intent)
    : fm_(fm), c_(std::move(controls)), intent_(intent) {}

const char* MissionPilot::PhaseName(Phases p) {
  switch (p) {
    case Phases::Start: return "start";
    case Phases::TakeOffRoll: return "take-off roll";
    case Phases::Climb: return "climb";
    case Phases::Enroute: return "en route";
    case Phases::Final: return "final";
    case Phases::Flare: return "flare";
    case Phases::Rollout: return "rollout";
    case Phases::Taxi: return "taxi";
    case Phases::Stopped: return "stopped";
    case Phases::Away: return "away";
    case Phases::Dive: return "dive";
  }
  return "?";
}

// TV_PILOT_TRACE=N traces every N seconds (5 when it is not a number).
float TraceEvery() {
  const char* v = std::getenv("TV_PILOT_TRACE");
  const float every = v ? static_cast<float>(std::atof(v)) : 0.0f;
  return every > 0 ? every : 5.0f;
}

FlightHandler* MissionPilot::Plane() const { return fm_.CurrentFlightHandler(); }

void MissionPilot::Enter(Phases p) {
  if (std::getenv("TV_PILOT_TRACE")) {
    const Vector3 at = Plane() && Plane()->SelfRigidbody ? Plane()->SelfRigidbody->Position() : Vector3();
    const Vector3 rel = at - runway_.Aim;
    std::fprintf(stderr, "pilot: %s -> %s at %.0f %.0f %.0f alt %.0f speed %.0f runway along %.0f cross %.0f\n",
                 PhaseName(phase_), PhaseName(p), at.x, at.y, at.z, fm_.Altitude, Plane() ? Plane()->PlaneSpeed : 0.0f,
                 Vector3::Dot(rel, runway_.Direction), Vector3::Dot(rel, RightOf(runway_.Direction)));
  }
  phase_ = p;
  phaseTime_ = 0;
  speedIntegral_ = 0;
}

float MissionPilot::Heading() const {
  const Vector3 f = Plane()->GetTransform().Forward();
  return std::atan2(f.x, f.z) * Mathf::Rad2Deg;
}

// Pitch target in degrees (negative = nose up) and bank target in degrees (positive = right
// wing down); the stick follows with gentle proportional gains.
void MissionPilot::Fly(float pitchTarget, float bankTarget) {
  const PlaneConfig& cfg = fm_.GetActivePlaneConfig();
  const float y = Mathf::Clamp(0.1f * (pitchTarget - Plane()->GetPitchDegrees()), -1, 1);
  const float maxRoll = cfg.MaxRoll > 0 ? cfg.MaxRoll : 25;
  c_.SetStick(Mathf::Clamp(bankTarget / maxRoll, -1, 1), y);
}

float MissionPilot::HoldHeading(float target) const {
  const PlaneConfig& cfg = fm_.GetActivePlaneConfig();
  const float err = Mathf::DeltaAngle(Heading(), target);
  Rigidbody* body = Plane()->SelfRigidbody.Get();
  const float turnRate = body ? body->AngularVelocity().y * Mathf::Rad2Deg : 0.0f;
  return Mathf::Clamp(err * 2.0f - turnRate * 6.0f, -cfg.MaxRoll, cfg.MaxRoll);
}

float MissionPilot::PitchFor(float targetHeight, float gain, float climb, float dive) const {
  const float y = Plane()->SelfRigidbody->Position().y;
  return Mathf::Clamp(-(targetHeight - y) * gain, -climb, dive);
}

// The highest ground under the straight line between two points (and a little beyond the end),
// sampled every 400 units; the sea counts as 0.
float MissionPilot::LegHeight(const Vector3& from, const Vector3& to) const {
  const Vector3 d = Flat(to - from);
  const float length = d.Magnitude();
  const int samples = std::clamp(static_cast<int>(length / 400), 1, 120);
  float highest = 0;
  for (int i = 0; i <= samples; ++i) {
    const Vector3 p = from + d * (static_cast<float>(i) / samples);
    RaycastHit hit;
    if (Physics::Raycast({p.x, 6000, p.z}, Vector3::Down(), hit, 7000, fm_.GroundLayerMask, QueryTriggers::Ignore))
      highest = std::fmax(highest, hit.point.y);
  }
  return highest;
}

// The highest ground below and ahead of the aircraft, along its track for `reach` units.
float MissionPilot::GroundAhead(float reach) const {
  Rigidbody* body = Plane()->SelfRigidbody.Get();
  const Vector3 p = body->Position();
  Vector3 v = Flat(body->Velocity());
  v = v.Magnitude() > 1 ? v.Normalized() : Flat(Plane()->GetTransform().Forward()).Normalized();
  float highest = p.y - fm_.Altitude;
  for (float d = 150; d <= reach; d += 150) {
    const Vector3 at = p + v * d;
    RaycastHit hit;
    if (Physics::Raycast({at.x, 6000, at.z}, Vector3::Down(), hit, 7000, fm_.GroundLayerMask, QueryTriggers::Ignore))
      highest = std::fmax(highest, hit.point.y);
  }
  return highest;
}

void MissionPilot::Steer(const Vector3& target, float height, float throttle) {
  Rigidbody* body = Plane()->SelfRigidbody.Get();
  const Vector3 p = body->Position();
  // Never lower than the clearance over the ground below and ahead (ten seconds ahead).
  const float floor = GroundAhead(std::fmax(1500.0f, Plane()->PlaneSpeed * 10)) + MinClearance;
  const float h = std::fmax(height, floor);
  aimAt_ = target;
  aimHeight_ = h;
  c_.SetThrottle(throttle);
  // A point inside the circle the aircraft turns on can only be circled: fly straight on until
  // it lies outside.
  const float err = Mathf::DeltaAngle(Heading(), BearingTo(p, target));
  float bank = InsideTurn(target, err > 0 ? 1.0f : -1.0f) ? 0.0f : HoldHeading(BearingTo(p, target));
  // Low down a steep bank costs height the aircraft does not have.
  bank *= Mathf::Clamp((fm_.Altitude - 30) / 200, 0.25f, 1.0f);
  Fly(PitchFor(h, 0.08f, 12, 8), bank);
}

bool MissionPilot::InsideTurn(const Vector3& target, float side) const {
  const Vector3 forward = Flat(Plane()->GetTransform().Forward()).Normalized();
  const Vector3 centre = Flat(Plane()->SelfRigidbody->Position()) + RightOf(forward) * (side * turnRadius_);
  return Flat(target - centre).Magnitude() < turnRadius_ * 0.9f;
}

// The radius of a turn at full bank, measured while one is flown.
void MissionPilot::MeasureTurn(float dt) {
  const FlightHandler* fh = Plane();
  const PlaneConfig& cfg = fm_.GetActivePlaneConfig();
  const Rigidbody* body = fh->SelfRigidbody.Get();
  const float rate = std::fabs(body->AngularVelocity().y);
  if (fm_.IsOnGround || std::fabs(fh->GetRollDegrees()) < 0.8f * cfg.MaxRoll || rate < 0.01f) return;
  const float r = Mathf::Clamp(fh->PlaneSpeed / rate, 200, 20000);
  turnRadius_ += (r - turnRadius_) * std::fmin(1.0f, dt * 0.5f);
}

// An aircraft that turns wide needs a longer final to settle on the line.
float MissionPilot::EntryDistance() const { return Mathf::Clamp(turnRadius_ * 2.5f, kEntryDistance, 14000); }

float MissionPilot::ApproachSpeed() const {
  const PlaneConfig& cfg = fm_.GetActivePlaneConfig();
  return cfg.MaxSpeed * Mathf::Clamp(cfg.UpliftFactor * 1.5f, 0.42f, 0.56f);
}

// Throttle for a speed, proportional with a slow integral.
float MissionPilot::ThrottleFor(float speed, float dt) {
  const float error = speed - Plane()->PlaneSpeed;
  speedIntegral_ = Mathf::Clamp(speedIntegral_ + error * dt * 0.01f, -0.4f, 0.4f);
  return Mathf::Clamp(0.45f + error * 0.05f + speedIntegral_, 0.0f, 1.0f);
}

bool MissionPilot::NextWaypoint(Vector3& out) const {
  const LevelDataHandler* level = fm_.LoadedLevelHandler.Get();
  if (!level) return false;
  for (const Ref<WaypointHandler>& w : level->Waypoints)
    if (WaypointHandler* gate = w.Get(); gate && gate->WaypointState == WaypointHandler::WaypointStates::Active &&
                                         gate->GetGameObject().ActiveInHierarchy()) {
      out = gate->GetTransform().Position();
      return true;
    }
  return false;
}

// The bonus star, when flying through it costs little more than flying straight on.
bool MissionPilot::StarOnTheWay(const Vector3& next, Vector3& out) const {
  const LevelDataHandler* level = fm_.LoadedLevelHandler.Get();
  if (!level || fm_.BonusStarCollected || level->Collectables.empty()) return false;
  const CollectableHandler* star = level->Collectables.front().Get();
  if (!star || !star->GetGameObject().ActiveInHierarchy()) return false;
  const Vector3 p = Plane()->SelfRigidbody->Position(), s = star->GetTransform().Position();
  const Vector3 ahead = Flat(s - p);
  const Vector3 forward = Flat(Plane()->GetTransform().Forward());
  if (Vector3::Dot(ahead, forward) < 0.3f * ahead.Magnitude() * forward.Magnitude()) return false;
  const float straight = Flat(next - p).Magnitude();
  if (ahead.Magnitude() + Flat(next - s).Magnitude() > straight * 1.25f + 1500) return false;
  if (InsideTurn(s, 1) || InsideTurn(s, -1)) return false;
  out = s;
  return true;
}

// The runway the minimap marks as the landing zone: its touch-down point and the landing
// direction that faces the aircraft's side of it.
bool MissionPilot::FindLanding(Runway& out) {
  const MinimapManager* map = MinimapManager::Instance;
  const MinimapManager::MarkerData* marker = map ? map->GetMarker(MinimapManager::MarkerType::LandingZone, 0) : nullptr;
  if (!marker) return false;
  const Vector3 at = marker->Location;
  // The zone that stands at the marker.
  const BoxCollider* best = nullptr;
  float bestDistance = 1e30f;
  for (BoxCollider* box : fm_.GetScene().FindComponents<BoxCollider>()) {
    const GameObject& o = box->GetGameObject();
    if (!o.HasTag("Landing Zone") || !o.ActiveInHierarchy()) continue;
    const float d = Flat(o.GetTransform().Position() - at).Magnitude();
    if (d < bestDistance) {
      bestDistance = d;
      best = box;
    }
  }
  if (!best || bestDistance > 500) return false;
  const Transform& t = best->GetGameObject().GetTransform();
  const Vector3 centre = t.Position();
  if (landing_.Valid && Flat(centre - landingZone_).Magnitude() < 1) {
    out = landing_;
    return true;
  }
  const Vector3 p = Plane()->SelfRigidbody->Position();
  const float length = best->Size().z;
  // Of the two ends, the approach with the gentler glide over the ground before it; the near
  // side when both are easy.
  Runway ends[2];
  for (int i = 0; i < 2; ++i) {
    const Vector3 d = Flat(t.Forward()).Normalized() * (i == 0 ? 1.0f : -1.0f);
    Runway& r = ends[i];
    r.Length = length;
    r.Direction = d;
    r.Aim = centre - d * (length * 0.5f - kTouchDownInset);
    r.Aim.y = centre.y;
    r.Slope = ApproachSlope(r);
    r.Valid = true;
  }
  const bool nearFirst = Vector3::Dot(centre - p, ends[0].Direction) >= 0;
  const Runway& nearEnd = ends[nearFirst ? 0 : 1];
  const Runway& farEnd = ends[nearFirst ? 1 : 0];
  // An approach that starts beyond the map's edge cannot be flown: the other end, if it can.
  auto inside = [&](const Runway& r) {
    return Flat(r.Aim - r.Direction * (EntryDistance() + 3000)).Magnitude() < kMapReach;
  };
  if (inside(nearEnd) != inside(farEnd))
    out = inside(nearEnd) ? nearEnd : farEnd;
  else
    out = nearEnd.Slope <= kGlideSlope * 1.2f || nearEnd.Slope <= farEnd.Slope ? nearEnd : farEnd;
  landing_ = out;
  landingZone_ = centre;
  lastMarker_ = at;
  joining_ = Joining::None;
  return true;
}

// The glide slope that keeps 50 units over the ground on the way in (3° at least, 5° at most:
// steeper sinks too fast for the flare).
float MissionPilot::ApproachSlope(const Runway& r) const {
  float slope = kGlideSlope;
  for (float d = 400; d <= kEntryDistance; d += 200) {
    const Vector3 at = r.Aim - r.Direction * d;
    RaycastHit hit;
    if (Physics::Raycast({at.x, 6000, at.z}, Vector3::Down(), hit, 7000, fm_.GroundLayerMask, QueryTriggers::Ignore))
      slope = std::fmax(slope, (hit.point.y + 50 - r.Aim.y) / d);
  }
  return std::fmin(slope, 0.0875f);
}

// The stick's side-to-side on the ground: gentle, and gentler the faster the roll (it also
// banks the wings, and a wing or the nose dug in at speed breaks).
float MissionPilot::GroundSteer(float cross, float headingErr) const {
  const float speed = std::fmax(10.0f, Plane()->PlaneSpeed);
  const float limit = Mathf::Clamp(15 / speed, 0.1f, 0.6f);
  return Mathf::Clamp(-cross * 0.05f + headingErr * 0.04f, -limit, limit);
}

void MissionPilot::UpdateGround() {
  FlightHandler* fh = Plane();
  const PlaneConfig& cfg = fm_.GetActivePlaneConfig();
  if (phase_ == Phases::Start) {
    if (!fm_.IsEngineStarted) c_.PressEngine();
    c_.SetThrottle(1);
    c_.SetStick(0, 0);
    if (!fm_.IsOnGround && fm_.Altitude > 50) {  // an air start
      liftedOff_ = true;
      Enter(intent_ == Intents::Land ? Phases::Enroute : Phases::Climb);
      return;
    }
    runway_.Direction = Flat(fh->GetTransform().Forward()).Normalized();
    runway_.Aim = fh->SelfRigidbody->Position();
    sawGround_ = false;
    Enter(Phases::TakeOffRoll);
    return;
  }
  // Take-off roll: keep the line with the nose wheel, rotate once the nose has authority.
  const Vector3 rel = fh->SelfRigidbody->Position() - runway_.Aim;
  const float cross = Vector3::Dot(rel, RightOf(runway_.Direction));
  const float headingErr = Mathf::DeltaAngle(Heading(), BearingTo({}, runway_.Direction));
  const float steer = GroundSteer(cross, headingErr);
  // A little back pressure keeps the nose wheel light over the runway's bumps.
  const float pull = fh->PlaneSpeed >= cfg.UpliftFactor * cfg.MaxSpeed * 1.1f ? -0.8f : -0.25f;
  c_.SetThrottle(1);
  c_.SetStick(steer, pull);
  // The altimeter of a standing aircraft reads its own height over the wheels.
  if (fm_.IsOnGround) {
    sawGround_ = true;
    groundAltitude_ = fm_.Altitude;
  }
  if (sawGround_ && !fm_.IsOnGround && fm_.Altitude > groundAltitude_ + 3) {
    liftedOff_ = true;
    Enter(Phases::Climb);
  }
}

void MissionPilot::UpdateEnroute(float dt) {
  Rigidbody* body = Plane()->SelfRigidbody.Get();
  const Vector3 p = body->Position();
  // Close to the map's edge: back towards the middle first, whatever the route wants.
  if (Flat(p).Magnitude() > kMapReach + 2500) {
    aim_ = "middle";
    Steer(Vector3(0, p.y, 0), p.y, 1);
    return;
  }
  Vector3 gate;
  if (NextWaypoint(gate)) {
    Vector3 star;
    const bool viaStar = StarOnTheWay(gate, star);
    const Vector3 target = viaStar ? star : gate;
    const float distance = Flat(target - p).Magnitude();
    // Far out, clear of the terrain on the way; close in, the gate's own height.
    const float height = distance > 3000 ? std::fmax(target.y, LegHeight(p, target) + LegMargin) : target.y;
    aim_ = viaStar ? "star" : "gate";
    Steer(target, height, 1);
    return;
  }
  Runway runway;
  if (!FindLanding(runway)) {
    aim_ = "ahead";
    Steer(p + Plane()->GetTransform().Forward() * 1000, p.y, 1);
    return;
  }
  runway_ = runway;
  const Vector3 entry = runway.Aim - runway.Direction * EntryDistance();
  const float entryHeight = runway.Aim.y + EntryDistance() * runway.Slope;
  Vector3 star;
  // The star only until the approach has begun: a star near the line would take turns with it.
  const bool viaStar = joining_ == Joining::None && StarOnTheWay(entry, star);
  const Vector3 target = viaStar ? star : ApproachTarget(runway, p);
  // Clear of the ground on the way to where it heads now, not on the straight line to the
  // runway: that may cross hills the approach goes round.
  const float height = viaStar ? star.y : std::fmax(entryHeight, LegHeight(p, target) + LegMargin);
  // Near the runway at a little over the approach speed: the turns onto the line get tight.
  const bool near = Flat(runway.Aim - p).Magnitude() < EntryDistance() + 4000 && airborne_ > 30;
  aim_ = viaStar ? "star" : "approach";
  Steer(target, height, near ? ThrottleFor(ApproachSpeed() * 1.25f, dt) : 1.0f);
  // On the extended centre line, heading in: the final begins.
  const Vector3 rel = p - runway.Aim;
  const float along = Vector3::Dot(rel, runway.Direction);
  const float cross = Vector3::Dot(rel, RightOf(runway.Direction));
  const float headingErr = Mathf::DeltaAngle(Heading(), BearingTo({}, runway.Direction));
  if (!viaStar && along < -EntryDistance() * 0.6f && along > -EntryDistance() * 1.8f && std::fabs(cross) < 600 &&
      std::fabs(headingErr) < 35)
    Enter(Phases::Final);
}

// Where to head for to join the final. From the runway's side of the entry point: first out to
// a point well beside the line, with room to turn in; then (and from behind the entry) straight
// for the entry point while far, then onto the extended centre line at an angle that shrinks as
// the line comes near. Each way is kept until it is done, so the two never take turns.
Vector3 MissionPilot::ApproachTarget(const Runway& r, const Vector3& p) {
  const float reach = EntryDistance();
  const Vector3 entry = r.Aim - r.Direction * reach;
  const Vector3 right = RightOf(r.Direction);
  const Vector3 rel = Flat(p - r.Aim);
  const float along = Vector3::Dot(rel, r.Direction), cross = Vector3::Dot(rel, right);
  const float room = Mathf::Clamp(turnRadius_ * 1.5f, kTurnRoom, 2 * kTurnRoom);
  const Vector3 out = r.Aim - r.Direction * (reach + 3000);
  // Inbound but already close (or past) without having joined the final: round again.
  if (joining_ == Joining::None || (joining_ == Joining::Inbound && along > -reach * 0.5f)) {
    joining_ = along > -reach * 0.8f ? Joining::Outbound : Joining::Inbound;
    // On the aircraft's side of the line, unless the turn back in would leave the map.
    joinSide_ = cross >= 0 ? 1.0f : -1.0f;
    if (Flat(out + right * (joinSide_ * (room + turnRadius_))).Magnitude() > kMapReach) joinSide_ = -joinSide_;
  }
  if (joining_ == Joining::Outbound) {
    const Vector3 beside = out + right * (joinSide_ * room);
    if (along > -(reach + 1500) && Flat(beside - p).Magnitude() > turnRadius_) return beside;
    joining_ = Joining::Inbound;
  }
  if (Flat(entry - p).Magnitude() > 9000 && std::fabs(cross) > room) return entry;
  // The slower the aircraft turns, the gentler the intercept.
  const float gain = Mathf::Clamp(40 / turnRadius_, 0.005f, 0.025f);
  const float intercept = Mathf::Clamp(cross * gain, -75, 75) * Mathf::Deg2Rad;
  const Vector3 track = r.Direction * std::cos(intercept) - right * std::sin(intercept);
  return p + track * std::fmax(2000.0f, 3 * turnRadius_);
}

void MissionPilot::UpdateFinal(float dt) {
  FlightHandler* fh = Plane();
  Rigidbody* body = fh->SelfRigidbody.Get();
  const Vector3 p = body->Position();
  const Vector3 rel = p - runway_.Aim;
  const float along = Vector3::Dot(rel, runway_.Direction);  // negative before the touch-down point
  const float cross = Vector3::Dot(rel, RightOf(runway_.Direction));
  const float speed = fh->PlaneSpeed;
  // Close on the centre line: the further off it, the steeper the intercept (at most 40°), the
  // gentler for an aircraft that turns slowly.
  const float gain = Mathf::Clamp(60 / turnRadius_, 0.008f, 0.04f);
  const float track = BearingTo({}, runway_.Direction) - Mathf::Clamp(cross * gain, -40, 40);
  // The glide path down to the touch-down point, once on the line; level until then, and
  // never close to the ground short of the runway.
  const float entryHeight = runway_.Aim.y + EntryDistance() * runway_.Slope;
  float glideHeight = runway_.Aim.y + std::fmax(0.0f, -along) * runway_.Slope;
  if (std::fabs(cross) > 400 && along < -1500) glideHeight = std::fmax(glideHeight, std::fmin(p.y, entryHeight));
  bool terrain = false;
  if (along < -1200) {
    // The ground under the approach itself (the aircraft's own track may cross hills beside
    // it while it closes on the line), and under the aircraft.
    float ground = p.y - fm_.Altitude;
    for (float d = 0; d <= std::fmin(2500.0f, -along - 600); d += 150) {
      const Vector3 at = runway_.Aim + runway_.Direction * (along + d);
      RaycastHit hit;
      if (Physics::Raycast({at.x, 6000, at.z}, Vector3::Down(), hit, 7000, fm_.GroundLayerMask, QueryTriggers::Ignore))
        ground = std::fmax(ground, hit.point.y);
    }
    const float floor = ground + 60;
    terrain = floor > glideHeight;
    glideHeight = std::fmax(glideHeight, floor);
  } else if (along < -kTouchDownInset) {
    // Short of the threshold a low aircraft holds off the ground until the runway is below.
    glideHeight = std::fmax(glideHeight, p.y - fm_.Altitude + 8);
  }
  const float glideAngle = std::atan(runway_.Slope) * Mathf::Rad2Deg;
  // Never sinking more than 8 u/s faster than the path does: a high aircraft goes round rather
  // than dive at the runway.
  const float steepest = glideAngle + std::asin(std::fmin(1.0f, 8 / std::fmax(speed, 10.0f))) * Mathf::Rad2Deg;
  const float pitch = Mathf::Clamp(glideAngle - (glideHeight - p.y) * 0.12f, terrain ? -14.0f : -8.0f, steepest);
  // Approach speed: well above lift-off, well below the gear's speed limit.
  // Rising ground ahead: full power to climb over it.
  const float hold = ThrottleFor(ApproachSpeed(), dt);
  throttle_ = terrain ? 1.0f : hold;
  c_.SetThrottle(throttle_);
  Fly(pitch, HoldHeading(track));
  if (fm_.CurrentHasLandingGear() && !fm_.IsLandingGearDown && (p.y - runway_.Aim.y < 90 || along > -2500))
    c_.PressGear();
  // Anywhere over the runway's width: a touch-down unflared beside the line is worse.
  const bool aligned = std::fabs(cross) < 35;
  const float sink = -body->Velocity().y;
  if (aligned && fm_.Altitude < std::max({6.0f, speed * 0.04f, sink * 1.2f}) && along > -600) {
    Enter(Phases::Flare);
    return;
  }
  // Too far off the line or too high too close: round again.
  if ((along > -800 && (std::fabs(cross) > 60 || p.y - glideHeight > 60)) || along > 400) {
    joining_ = Joining::None;
    Enter(Phases::Climb);
  }
}

void MissionPilot::UpdateRollout(float dt) {
  FlightHandler* fh = Plane();
  const Vector3 rel = fh->SelfRigidbody->Position() - runway_.Aim;
  const float cross = Vector3::Dot(rel, RightOf(runway_.Direction));
  const float headingErr = Mathf::DeltaAngle(Heading(), BearingTo({}, runway_.Direction));
  c_.SetThrottle(0);
  c_.SetStick(GroundSteer(cross, headingErr), 0);
  stoppedTime_ = fh->PlaneSpeed <= 1 && fm_.IsOnGround ? stoppedTime_ + dt : 0;
  // Down short of the threshold: on along the centre line until the runway is under the wheels.
  if (stoppedTime_ > 1 && Vector3::Dot(rel, runway_.Direction) < -kTouchDownInset + 30) {
    stoppedTime_ = 0;
    Enter(Phases::Taxi);
    return;
  }
  // The mission may already have moved its marker on (it does the moment the aircraft stands):
  // the stop compares it with the zone the landing was for.
  if (stoppedTime_ > 1) Enter(Phases::Stopped);
}

void MissionPilot::UpdateTaxi() {
  FlightHandler* fh = Plane();
  const Vector3 rel = fh->SelfRigidbody->Position() - runway_.Aim;
  const float cross = Vector3::Dot(rel, RightOf(runway_.Direction));
  const float headingErr = Mathf::DeltaAngle(Heading(), BearingTo({}, runway_.Direction));
  c_.SetThrottle(fh->PlaneSpeed < 15 ? 0.35f : 0);
  c_.SetStick(GroundSteer(cross, headingErr), 0);
  if (Vector3::Dot(rel, runway_.Direction) > -kTouchDownInset + 80) Enter(Phases::Rollout);
}

void MissionPilot::Update(float dt) {
  FlightHandler* fh = Plane();
  if (!fh || !fh->SelfRigidbody || !fm_.IsControllable || fm_.IsCrashed) return;
  phaseTime_ += dt;
  if (std::getenv("TV_PILOT_TRACE") && std::fmod(phaseTime_, TraceEvery()) < dt) {
    const Vector3 at = fh->SelfRigidbody->Position();
    std::fprintf(stderr,
                 "pilot: %s at %.0f %.0f %.0f alt %.0f speed %.0f heading %.0f pitch %.1f roll %.1f aim %s %.0f %.0f "
                 "height %.0f turn %.0f\n",
                 PhaseName(phase_), at.x, at.y, at.z, fm_.Altitude, fh->PlaneSpeed, Heading(), fh->GetPitchDegrees(),
                 fh->GetRollDegrees(), aim_, aimAt_.x, aimAt_.z, aimHeight_, turnRadius_);
  }
  if (liftedOff_ && !fm_.IsOnGround) airborne_ += dt;
  MeasureTurn(dt);
  if (PilotExtras::Fly(*this, dt)) return;
  const PlaneConfig& cfg = fm_.GetActivePlaneConfig();
  switch (phase_) {
    case Phases::Start:
    case Phases::TakeOffRoll: UpdateGround(); break;
    case Phases::Climb: {
      c_.SetThrottle(1);
      if (!gearUp_ && fm_.Altitude > groundAltitude_ + 30 && fm_.CurrentHasLandingGear() && fm_.IsLandingGearDown) {
        c_.PressGear();
        gearUp_ = true;
      }
      Fly(-8, HoldHeading(Heading()));
      if (fm_.Altitude > groundAltitude_ + 70 || phaseTime_ > 60) {
        gearUp_ = false;
        Enter(intent_ == Intents::Leave ? Phases::Away : intent_ == Intents::Crash ? Phases::Dive : Phases::Enroute);
      }
      break;
    }
    case Phases::Enroute:
      if (fm_.CurrentHasLandingGear() && fm_.IsLandingGearDown && fm_.Altitude > 30) c_.PressGear();
      UpdateEnroute(dt);
      break;
    case Phases::Final: UpdateFinal(dt); break;
    case Phases::Flare:
      c_.SetThrottle(0);
      Fly(-1, HoldHeading(BearingTo({}, runway_.Direction)));
      if (fm_.IsOnGround) Enter(Phases::Rollout);
      if (phaseTime_ > 20) {
        joining_ = Joining::None;
        Enter(Phases::Climb);
      }
      break;
    case Phases::Rollout: UpdateRollout(dt); break;
    case Phases::Taxi: UpdateTaxi(); break;
    case Phases::Stopped: {
      // A mission that goes on marks its next landing zone elsewhere than the one landed at: off
      // again from here.
      const MinimapManager::MarkerData* m =
          MinimapManager::Instance ? MinimapManager::Instance->GetMarker(MinimapManager::MarkerType::LandingZone, 0)
                                   : nullptr;
      if (m && Flat(m->Location - lastMarker_).Magnitude() > 100) {
        runway_.Direction = Flat(fh->GetTransform().Forward()).Normalized();
        runway_.Aim = fh->SelfRigidbody->Position();
        sawGround_ = false;
        Enter(Phases::TakeOffRoll);
      }
      break;
    }
    case Phases::Away: {
      // Straight out from the island's centre, high above everything.
      const Vector3 p = fh->SelfRigidbody->Position();
      const Vector3 out = Flat(p).Magnitude() > 1 ? Flat(p).Normalized() : Vector3(0, 0, 1);
      Steer(p + out * 5000, std::fmax(p.y, 2500.0f), 1);
      break;
    }
    case Phases::Dive:
      // A shallow dive at full power: the belly meets the ground hard (a steep one can bury the
      // nose without breaking anything).
      c_.SetThrottle(1);
      Fly(10, 0);
      break;
  }
  (void)cfg;
}

}  // namespace tv
