#include "autopilot/ErrandPilot.h"

#include <algorithm>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "autopilot/MissionPilot.h"
#include "flight/FlightHandler.h"
#include "flight/FlightManager.h"
#include "flight/InputManager.h"
#include "flight/ThrottleStateHandler.h"
#include "flight/config/PlaneConfig.h"
#include "missions/FireManager.h"
#include "missions/JeepDropManager.h"
#include "missions/LevelManager.h"
#include "missions/WaterSprayHandler.h"
#include "missions/WaterSprayerManager.h"
#include "persistence/SaveDataManager.h"
#include "platform/core/Mathf.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/Transform.h"
#include "tutorial/TutorialManager.h"
#include "world/data/WorldData.h"

namespace tv {

namespace {
Vector3 Flat(const Vector3& v) { return {v.x, 0, v.z}; }
int Level() { return LevelManager::Instance ? LevelManager::Instance->ActiveLevelID : -1; }
float Speed() {
  FlightHandler* fh = FlightManager::Instance ? FlightManager::Instance->CurrentFlightHandler() : nullptr;
  return fh ? fh->PlaneSpeed : 0.0f;
}
int RingsCollected() {
  return SaveDataManager::Instance ? SaveDataManager::Instance->PlayerAnalytics.TotalRingsCollected : 0;
}
constexpr float kErrandHeight = 250;  // over the ground at a drop zone or a fire
// The water landing: touch down this far before the boat, on a glide of this slope that
// starts at least this far out.
constexpr float kPickUpRollout = 900;
constexpr float kPickUpSlope = 0.05f;
constexpr float kPickUpFinal = 4500;
Vector3 RightOf(const Vector3& d) { return {d.z, 0, -d.x}; }
float Bearing(const Vector3& d) { return std::atan2(d.x, d.z) * Mathf::Rad2Deg; }
float ApproachSpeed(const PlaneConfig& cfg) {
  return cfg.MaxSpeed * Mathf::Clamp(cfg.UpliftFactor * 1.5f, 0.42f, 0.56f);
}
}  // namespace

ErrandPilot* ErrandPilot::Instance = nullptr;

ErrandPilot::ErrandPilot(FlightManager& fm, const MissionPilot* route, Hands hands, int rings)
    : fm_(fm), route_(route), h_(std::move(hands)), rings_(rings) {
  Instance = this;
}

ErrandPilot::~ErrandPilot() {
  if (Instance == this) Instance = nullptr;
}

bool ErrandPilot::HoldsRoute() const {
  const TutorialManager* tm = TutorialManager::Instance;
  if (!tm || tm->IsTutorialsPaused) return false;
  const int stage = tm->TutorialStage;
  // A player reads the first message before touching anything.
  if (stage == 0 && (Level() == 0 || Level() == 1)) return true;
  switch (Level()) {
    case 0: return stage <= 2;
    case 1: return stage <= (tm->HasCompletedReverseTutorial ? 11 : 9);
    default: return false;
  }
}

bool ErrandPilot::HoldsThrottle() const {
  const TutorialManager* tm = TutorialManager::Instance;
  if (!tm || tm->IsTutorialsPaused || tm->MessageDataList.size() < 2 || !tm->MessageDataList[1].FullyShown)
    return false;
  const int stage = tm->TutorialStage;
  switch (Level()) {
    case 0: return stage == 11;
    case 1: return stage == 17;
    case 3: return stage == 5 || stage == 6;
    default: return false;
  }
}

void ErrandPilot::Record(int stage, const char* what) {
  if (stage < 0) return;
  if (actions_.size() <= static_cast<size_t>(stage)) actions_.resize(static_cast<size_t>(stage) + 1);
  Action& a = actions_[static_cast<size_t>(stage)];
  if (a.At >= 0) return;
  a.What = what;
  a.At = TutorialManager::Instance ? TutorialManager::Instance->FlightSeconds : 0;
}

void ErrandPilot::Trace() {
  FlightHandler* fh = fm_.CurrentFlightHandler();
  if (!std::getenv("TV_PILOT_TRACE") || !fh || !fh->SelfRigidbody) return;
  const int stage = TutorialManager::Instance ? TutorialManager::Instance->TutorialStage : -1;
  // On a change of step or pick-up phase, else every few seconds.
  const int state = (ringsFlown_ * 64 + stage) * 16 + static_cast<int>(pickUp_);
  if (state == tracedState_ && ++tracedFrames_ % 300 != 0) return;
  tracedState_ = state;
  const Vector3 p = fh->SelfRigidbody->Position();
  std::fprintf(stderr,
               "special: stage %d pick-up %d rings %d at %.0f %.0f %.0f alt %.0f speed %.1f ground %d crashed %d "
               "errand %.0f %.0f %.0f\n",
               stage, static_cast<int>(pickUp_), ringsFlown_, p.x, p.y, p.z, fm_.Altitude, fh->PlaneSpeed,
               fm_.IsOnGround, fm_.IsCrashed, errandAt_.x, errandAt_.y, errandAt_.z);
}

void ErrandPilot::Update(float dt) {
  Trace();
  ringTime_ += dt;
  if (ringsAtStart_ < 0) ringsAtStart_ = RingsCollected();
  ringsFlown_ = RingsCollected() - ringsAtStart_;
  Lesson();
  if (Level() == 7) Spray();
}

void ErrandPilot::Lesson() {
  TutorialManager* tm = TutorialManager::Instance;
  if (!tm || tm->IsTutorialsPaused || tm->MessageDataList.size() < 2) return;
  const int stage = tm->TutorialStage;
  if (tm->WaitingForTap && tm->MessageDataList[0].FullyShown) {
    h_.TapLesson();
    Record(stage, "tap");
    return;
  }
  const bool shown = tm->MessageDataList[1].FullyShown;
  // The stick lessons are flown by the route pilot: its hand on the stick is the action.
  const bool stickStep =
      (Level() == 0 && (stage == 3 || stage == 12)) || (Level() == 1 && (stage == 12 || stage == 18));
  if (stickStep && InputManager::Instance && std::fabs(InputManager::Instance->GetAxis("Vertical")) > 0.2f)
    Record(stage, "stick");
  switch (Level()) {
    case 0: BasicLesson(stage, shown); break;
    case 1: FurtherLesson(stage, shown); break;
    case 3: SupplyLesson(stage, shown); break;
    default: break;
  }
}

void ErrandPilot::BasicLesson(int stage, bool shown) {
  if (!shown) return;
  switch (stage) {
    case 1:
      if (!fm_.IsEngineStarted) h_.Flight.PressEngine();
      Record(stage, "engine");
      break;
    case 2:
      h_.Flight.SetThrottle(1);
      Record(stage, "throttle");
      break;
    case 11:
      // Held over the route pilot's approach power until the lesson sees the throttle back.
      h_.Flight.SetThrottle(0);
      Record(stage, "throttle");
      break;
    default: break;
  }
}

void ErrandPilot::FurtherLesson(int stage, bool shown) {
  // Full reverse held by the lesson would run the aircraft backwards off the runway: the gear
  // lever keeps it to a walking pace until the lesson lets the throttle go.
  if ((stage == 6 || stage == 7) && actions_.size() > 6 && actions_[6].At >= 0 && Speed() != 0) {
    const bool forward = fm_.IsDrivingGearForward;
    if ((!forward && Speed() < -12) || (forward && Speed() > -3)) h_.PressDrive();
  }
  if (!shown) return;
  switch (stage) {
    case 1:
    case 10:
      if (!fm_.IsEngineStarted) h_.Flight.PressEngine();
      Record(stage, "engine");
      break;
    case 2:
      h_.Flight.SetThrottle(0.5f);
      Record(stage, "throttle");
      break;
    case 4:
    case 7:
      h_.Flight.SetThrottle(0);
      Record(stage, "throttle");
      break;
    case 5:
      if (fm_.IsDrivingGearForward) h_.PressDrive();
      Record(stage, "reverse");
      break;
    case 6:
    case 9:
    case 11:
      h_.Flight.SetThrottle(1);
      Record(stage, "throttle");
      break;
    case 8:
      if (!fm_.IsDrivingGearForward) h_.PressDrive();
      Record(stage, "forward");
      break;
    case 17:
      h_.Flight.SetThrottle(0.2f);
      Record(stage, "throttle");
      break;
    default: break;
  }
}

void ErrandPilot::SupplyLesson(int stage, bool shown) {
  ThrottleStateHandler* levers = ThrottleStateHandler::Instance;
  if (!shown || !levers || !h_.SetRightThrottle) return;
  if (stage == 5) {
    h_.SetRightThrottle(levers->GetThrottle(ThrottleStateHandler::ThrottleType::Left) * 0.5f);
    Record(stage, "split");
  } else if (stage == 6) {
    h_.SetRightThrottle(levers->GetThrottle(ThrottleStateHandler::ThrottleType::Left));
    Record(stage, "join");
  }
}

// ---------------------------------------------------------------------------------------------
// Errands

bool ErrandPilot::Errand(Vector3& target, float& height, float& throttle) {
  if (!RingErrand(target, height, throttle) && !DropErrand(target, height, throttle) &&
      !FireErrand(target, height, throttle))
    return false;
  errandAt_ = target;
  // A target close off the nose is circled for ever: fly on straight, then come back.
  FlightHandler* fh = fm_.CurrentFlightHandler();
  const Vector3 p = fh->SelfRigidbody->Position();
  const Vector3 to = Flat(target - p), forward = Flat(fh->GetTransform().Forward()).Normalized();
  const float distance = to.Magnitude();
  const bool offTheNose = distance > 1 && Vector3::Dot(to / distance, forward) < 0.6f;
  if (!extending_ && distance < 2200 && offTheNose) extending_ = true;
  if (extending_ && distance > 4500) extending_ = false;
  if (extending_) {
    target = p + forward * 2000;
  } else if (ring_.Get() && distance < 3000) {
    // Near the ground the route pilot banks gently, and a ring is passed beside: the miss off
    // the track is aimed at three times over.
    const Vector3 across = to - forward * Vector3::Dot(to, forward);
    target = target + across * 2;
  }
  if (ring_.Get()) PaceRingLeg(distance);
  return true;
}

// The long legs between rings at double speed, as a player would; normal time near a ring and
// while coming round to one.
void ErrandPilot::PaceRingLeg(float distance) {
  if (!h_.PressDoubleSpeed || ringTime_ < paceAt_ + 1) return;
  const bool fast = fm_.IsDoubleSpeedActive;
  if (fast == (!extending_ && distance > (fast ? 3000.0f : 4000.0f))) return;
  h_.PressDoubleSpeed();
  paceAt_ = ringTime_;
}

float ErrandPilot::GroundBelow(const Vector3& at) const {
  RaycastHit hit;
  if (Physics::Raycast({at.x, 6000, at.z}, Vector3::Down(), hit, 7000, fm_.GroundLayerMask, QueryTriggers::Ignore))
    return hit.point.y;
  return 0;
}

// ---------------------------------------------------------------------------------------------
// The seaplane pick-up

// Pitch (degrees, negative = nose up) and heading held through the stick, as a player would.
void ErrandPilot::Hold(float pitch, float heading, float throttle) {
  FlightHandler* fh = fm_.CurrentFlightHandler();
  const PlaneConfig& cfg = fm_.GetActivePlaneConfig();
  const Vector3 f = fh->GetTransform().Forward();
  const float err = Mathf::DeltaAngle(std::atan2(f.x, f.z) * Mathf::Rad2Deg, heading);
  const float turnRate = fh->SelfRigidbody->AngularVelocity().y * Mathf::Rad2Deg;
  const float maxRoll = cfg.MaxRoll > 0 ? cfg.MaxRoll : 25;
  const float bank = Mathf::Clamp(err * 2.0f - turnRate * 6.0f, -maxRoll, maxRoll) * (fm_.IsOnGround ? 1.0f : 0.4f);
  h_.Flight.SetStick(Mathf::Clamp(bank / maxRoll, -1, 1), Mathf::Clamp(0.1f * (pitch - fh->GetPitchDegrees()), -1, 1));
  h_.Flight.SetThrottle(throttle);
}

bool ErrandPilot::PickUp(MissionPilot& route) {
  const TutorialManager* tm = TutorialManager::Instance;
  FlightHandler* fh = fm_.CurrentFlightHandler();
  if (Level() != 15 || !tm || !fh || !fh->SelfRigidbody || pickUp_ == PickUps::Done) return false;
  if (pickUp_ == PickUps::Off) {
    if (route.Phase() != MissionPilot::Phases::Enroute || tm->TutorialStage < 1 || tm->TutorialStage > 2) return false;
    PickUpStart(route);
  }
  // The passengers are aboard once the lesson leads home.
  if (tm->TutorialStage >= 3 && pickUp_ != PickUps::TakeOff) pickUp_ = PickUps::TakeOff;
  switch (pickUp_) {
    case PickUps::Outbound:
    case PickUps::Glide: PickUpGlide(route); break;
    case PickUps::Flare:
    case PickUps::Water: PickUpOnWater(); break;
    case PickUps::TakeOff: {
      const Vector3 p = fh->SelfRigidbody->Position();
      const float height = p.y - std::max(GroundBelow(p), WorldGrid::SeaLevel);
      const bool fast = fh->PlaneSpeed > ApproachSpeed(fm_.GetActivePlaneConfig()) * 0.75f;
      Hold(fast ? -6.0f : 0.0f, Bearing(Flat(fm_.CurrentTargetDestination - p)), 1);
      if (!fm_.IsOnGround && height > 60) {
        route.MinClearance = routeClearance_;
        pickUp_ = PickUps::Done;
      }
      break;
    }
    default: break;
  }
  return pickUp_ != PickUps::Done;
}

void ErrandPilot::PickUpStart(MissionPilot& route) {
  const Vector3 p = fm_.CurrentFlightHandler()->SelfRigidbody->Position();
  boat_ = fm_.CurrentTargetDestination;
  line_ = Flat(boat_ - p).Normalized();
  routeClearance_ = route.MinClearance;
  const float along = Vector3::Dot(Flat(p - boat_), line_) + kPickUpRollout;
  // Too close for a glide from here: out along the line first.
  pickUp_ = along > -kPickUpFinal ? PickUps::Outbound : PickUps::Glide;
  Record(TutorialManager::Instance->TutorialStage, "water");
}

// Along the line towards the boat, on a glide down to the water, at the approach speed.
void ErrandPilot::PickUpGlide(MissionPilot& route) {
  FlightHandler* fh = fm_.CurrentFlightHandler();
  const Vector3 p = fh->SelfRigidbody->Position();
  const Vector3 touch = boat_ - line_ * kPickUpRollout;
  const float along = Vector3::Dot(Flat(p - touch), line_);
  const float cross = Vector3::Dot(Flat(p - touch), RightOf(line_));
  const float sea = std::max(GroundBelow(touch), WorldGrid::SeaLevel);
  const float speed = ApproachSpeed(fm_.GetActivePlaneConfig());
  const float throttle = Mathf::Clamp(0.4f + (speed - fh->PlaneSpeed) * 0.05f, 0, 1);
  if (pickUp_ == PickUps::Outbound) {
    route.MinClearance = routeClearance_;
    route.FlyTo(touch - line_ * (kPickUpFinal + 3000), 400, 1);
    if (along < -kPickUpFinal - 2500) pickUp_ = PickUps::Glide;
    return;
  }
  // A point on the line ahead pulls the aircraft onto it; the glide's height beneath the clearance.
  const float ahead = std::min(1500.0f, std::max(300.0f, -along * 0.3f));
  route.MinClearance = 0;
  const float height = sea + std::max(4.0f, -along * kPickUpSlope);
  route.FlyTo(touch + line_ * (along + ahead), height, throttle);
  const float above = p.y - std::max(GroundBelow(p), WorldGrid::SeaLevel);
  const float sink = -fh->SelfRigidbody->Velocity().y;
  if (along > -1500 && above < std::max(15.0f, sink * 2.5f) && std::fabs(cross) < 150) pickUp_ = PickUps::Flare;
  // Nearly over the boat without touching down: round again from further out.
  if (along > kPickUpRollout - 200) pickUp_ = PickUps::Outbound;
}

// The flare onto the water, the run out, and a slow taxi to beside the boat.
void ErrandPilot::PickUpOnWater() {
  FlightHandler* fh = fm_.CurrentFlightHandler();
  const Vector3 p = fh->SelfRigidbody->Position();
  const Vector3 to = Flat(boat_ - p);
  if (pickUp_ == PickUps::Flare) {
    Hold(-3, Bearing(line_), 0);
    if (fm_.IsOnGround) pickUp_ = PickUps::Water;
    // Floated over the boat: round again.
    if (!fm_.IsOnGround && Vector3::Dot(to, line_) < 200) pickUp_ = PickUps::Outbound;
    return;
  }
  const float distance = to.Magnitude();
  // Slow enough to steer: a little power towards the boat until beside it.
  const bool taxi = fh->PlaneSpeed < 8 && distance > 60;
  Hold(0, distance > 20 ? Bearing(to) : Bearing(line_), taxi ? 0.12f : 0.0f);
}

// The nearest ring still hanging, at its own height.
bool ErrandPilot::RingErrand(Vector3& target, float& height, float& throttle) {
  LevelManager* lm = LevelManager::Instance;
  FlightHandler* fh = fm_.CurrentFlightHandler();
  if (rings_ < 0 || RingsDone() || !lm || !fh || !fh->SelfRigidbody) return false;
  // The ring chosen is kept until it is flown through: switching to whichever is nearest at
  // the moment had the aircraft wander between two.
  GameObject* ring = ring_.Get();
  // One that keeps slipping past (low in a valley, say) is left for another.
  if (ring && ringTime_ > 120) {
    passedOver_.push_back(ring);
    ring = nullptr;
  }
  if (!ring || !ring->ActiveInHierarchy()) {
    ring = NearestRing(*lm, fh->SelfRigidbody->Position());
    ring_ = ring;
    ringTime_ = 0;
    paceAt_ = -1;
  }
  if (!ring) return false;
  target = ring->GetTransform().Position();
  height = target.y;
  throttle = 0.8f;
  return true;
}

// Nearest first; a low one in a valley is passed beside more often than not, so it counts a
// little further off.
GameObject* ErrandPilot::NearestRing(LevelManager& lm, const Vector3& p) const {
  GameObject* nearest = nullptr;
  float best = 1e30f;
  for (const Ref<GameObject>& r : lm.CollectableRings) {
    GameObject* ring = r.Get();
    if (!ring || !ring->ActiveInHierarchy() ||
        std::find(passedOver_.begin(), passedOver_.end(), ring) != passedOver_.end())
      continue;
    const Vector3 at = ring->GetTransform().Position();
    const float cost = Vector3::Distance(at, p) + std::max(0.0f, 400 - (at.y - GroundBelow(at))) * 3;
    if (cost < best) {
      best = cost;
      nearest = ring;
    }
  }
  return nearest;
}

// Over the drop zone the lesson named, the jeep is released so that it drifts onto the target.
bool ErrandPilot::DropErrand(Vector3& target, float& height, float& throttle) {
  const TutorialManager* tm = TutorialManager::Instance;
  JeepDropManager* jeeps = JeepDropManager::Instance;
  FlightHandler* fh = fm_.CurrentFlightHandler();
  if (Level() != 3 || dropped_ || !tm || tm->TutorialStage < 1 || !jeeps || !jeeps->ActiveJeepObject || !fh ||
      !fh->SelfRigidbody)
    return false;
  target = fm_.CurrentTargetDestination;
  height = GroundBelow(target) + kErrandHeight;
  throttle = 0.7f;
  const Vector3 p = fh->SelfRigidbody->Position();
  const Vector3 v = Flat(fh->SelfRigidbody->Velocity());
  // The jeep leaves at rest and comes straight down: released over the target, or as soon as
  // the target slips behind on a pass close by.
  const Vector3 to = Flat(target - p);
  const bool passed = Vector3::Dot(to, v) <= 0;
  if (!fm_.IsOnGround && (to.Magnitude() <= 60 || (passed && to.Magnitude() < 350))) {
    h_.PressSpecial();
    dropped_ = true;
    Record(tm->TutorialStage, "drop");
  }
  return true;
}

// The fire its marker shows, low enough to see it from the sprayer.
bool ErrandPilot::FireErrand(Vector3& target, float& height, float& throttle) {
  FireManager* fires = FireManager::Instance;
  FlightHandler* fh = fm_.CurrentFlightHandler();
  if (Level() != 7 || !fires || fires->HasAllFiresBeenPutOut() || !fh || !fh->SelfRigidbody) return false;
  target = fm_.CurrentTargetDestination;
  height = GroundBelow(target) + kErrandHeight;
  throttle = 0.7f;
  return true;
}

// The spray is on only while a fire is below.
void ErrandPilot::Spray() {
  FlightHandler* fh = fm_.CurrentFlightHandler();
  WaterSprayerManager* water = WaterSprayerManager::Instance;
  if (!fh || !water || fh->SpecialLocked) return;
  auto sprayers = fh->GetGameObject().GetComponentsInChildren<WaterSprayHandler>();
  if (sprayers.empty()) return;
  const bool over = sprayers.front()->IsAboveFire && sprayers.front()->ActiveFireID >= 0;
  if (over != water->IsSpraying && water->WaterLevel > 0) h_.PressSpecial();
}

}  // namespace tv
