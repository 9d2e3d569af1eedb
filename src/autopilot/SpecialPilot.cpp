/*
 * Carries out the tasks a level adds to plain flying: acting out lesson steps, collecting rings,
 * dropping the jeep and putting out fires. Update runs the lesson for the current tutorial stage
 * and, on level 7, the spray; both work the cockpit controls through the Hands callbacks. Errand
 * is asked separately and hands back a target, height and throttle for the route pilot to fly.
 * HoldsRoute and HoldsThrottle report when a lesson needs the aircraft held still or the throttle
 * left alone. The lesson steps share a log of actions by stage, which FurtherLesson also reads to
 * know whether full throttle was already given.
 */
#include "autopilot/SpecialPilot.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "flight/FlightHandler.h"
#include "flight/FlightManager.h"
#include "flight/InputManager.h"
#include "flight/ThrottleStateHandler.h"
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

namespace tv {

namespace {
Vector3 Flat(const Vector3& v) { return {v.x, 0, v.z}; }
// Gives -1 without a level manager, which matches no level, so the switches below fall through to
// their defaults.
int Level() { return LevelManager::Instance ? LevelManager::Instance->ActiveLevelID : -1; }
// Signed: the reverse lesson relies on negative values when the aircraft rolls backwards. Without
// an aircraft it is 0.
float Speed() {
  FlightHandler* fh = FlightManager::Instance ? FlightManager::Instance->CurrentFlightHandler() : nullptr;
  return fh ? fh->PlaneSpeed : 0.0f;
}
int RingsCollected() {
  return SaveDataManager::Instance ? SaveDataManager::Instance->PlayerAnalytics.TotalRingsCollected : 0;
}
constexpr float kErrandHeight = 250;  // over the ground at a drop zone or a fire
}  // namespace

SpecialPilot* SpecialPilot::Instance = nullptr;

SpecialPilot::SpecialPilot(FlightManager& fm, const MissionPilot* route, Hands hands, int rings)
    : fm_(fm), route_(route), h_(std::move(hands)), rings_(rings) {
  Instance = this;
}

// Clears the pointer only if it is still this object's, so destroying an older pilot does not
// unregister a newer one.
SpecialPilot::~SpecialPilot() {
  if (Instance == this) Instance = nullptr;
}

bool SpecialPilot::HoldsRoute() const {
  const TutorialManager* tm = TutorialManager::Instance;
  if (!tm || tm->IsTutorialsPaused) return false;
  const int stage = tm->TutorialStage;
  // A player reads the first message before touching anything.
  if (stage == 0 && (Level() == 0 || Level() == 1)) return true;
  // The route is held through the ground steps and released at the first stage after them: stage 3
  // on level 0, which is a stick step. On level 1 the limit moves from 9 to 11 once the reverse
  // tutorial has been completed.
  switch (Level()) {
    case 0: return stage <= 2;
    case 1: return stage <= (tm->HasCompletedReverseTutorial ? 11 : 9);
    default: return false;
  }
}

// These are the stages in which the lesson methods set a lever in flight, and the same message
// must be fully shown, so the hold begins when the lesson starts acting. The two lists must be
// kept in step.
bool SpecialPilot::HoldsThrottle() const {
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

// Keeps the first action of each stage: lessons call this every frame, and a time of 0 or more
// marks the slot as taken. The list grows to fit, so stage 11 makes 12 slots; stages skipped on
// the way stay unrecorded.
void SpecialPilot::Record(int stage, const char* what) {
  if (stage < 0) return;
  if (actions_.size() <= static_cast<size_t>(stage)) actions_.resize(static_cast<size_t>(stage) + 1);
  Action& a = actions_[static_cast<size_t>(stage)];
  if (a.At >= 0) return;
  a.What = what;
  a.At = TutorialManager::Instance ? TutorialManager::Instance->FlightSeconds : 0;
}

void SpecialPilot::Update() {
  if (std::getenv("TV_PILOT_TRACE"))
    if (FlightHandler* fh = fm_.CurrentFlightHandler(); fh && fh->SelfRigidbody)
      std::fprintf(stderr, "special: stage %d at %.0f %.0f %.0f speed %.1f ground %d crashed %d\n",
                   TutorialManager::Instance ? TutorialManager::Instance->TutorialStage : -1,
                   fh->SelfRigidbody->Position().x, fh->SelfRigidbody->Position().y, fh->SelfRigidbody->Position().z,
                   fh->PlaneSpeed, fm_.IsOnGround, fm_.IsCrashed);
  // The saved total runs on across flights, so the first update takes it as a baseline. A total of
  // 40 then and 43 now gives 3 rings flown.
  if (ringsAtStart_ < 0) ringsAtStart_ = RingsCollected();
  ringsFlown_ = RingsCollected() - ringsAtStart_;
  Lesson();
  if (Level() == 7) Spray();
}

void SpecialPilot::Lesson() {
  TutorialManager* tm = TutorialManager::Instance;
  if (!tm || tm->IsTutorialsPaused || tm->MessageDataList.size() < 2) return;
  const int stage = tm->TutorialStage;
  // A message waiting for a tap comes first, and returning here keeps the lesson from moving a
  // lever in the same frame.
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

void SpecialPilot::BasicLesson(int stage, bool shown) {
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

void SpecialPilot::FurtherLesson(int stage, bool shown) {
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
      // The lever is a toggle and this step runs every frame, so it is pressed only while the gear
      // still points the wrong way.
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

void SpecialPilot::SupplyLesson(int stage, bool shown) {
  ThrottleStateHandler* levers = ThrottleStateHandler::Instance;
  // The right lever is an optional control; without it the lesson does nothing.
  if (!shown || !levers || !h_.SetRightThrottle) return;
  if (stage == 5) {
    // With the left lever at 0.8 the right goes to 0.4, and the next stage brings it level again.
    h_.SetRightThrottle(levers->GetThrottle(ThrottleStateHandler::ThrottleType::Left) * 0.5f);
    Record(stage, "split");
  } else if (stage == 6) {
    h_.SetRightThrottle(levers->GetThrottle(ThrottleStateHandler::ThrottleType::Left));
    Record(stage, "join");
  }
}

// ---------------------------------------------------------------------------------------------
// Errands

bool SpecialPilot::Errand(Vector3& target, float& height, float& throttle) {
  // The first errand that applies wins: rings, then the drop, then the fire. Each one has checked
  // the aircraft and its rigidbody before returning true, so both can be used below without
  // another test.
  if (!RingErrand(target, height, throttle) && !DropErrand(target, height, throttle) &&
      !FireErrand(target, height, throttle))
    return false;
  // A target inside the turning circle is circled for ever: fly on straight, then come back.
  FlightHandler* fh = fm_.CurrentFlightHandler();
  const Vector3 p = fh->SelfRigidbody->Position();
  const Vector3 to = Flat(target - p), forward = Flat(fh->GetTransform().Forward()).Normalized();
  const float distance = to.Magnitude();
  // A dot product under 0.6 means more than about 53 degrees off the nose. The distance test
  // avoids dividing by zero right over the target.
  const bool offTheNose = distance > 1 && Vector3::Dot(to / distance, forward) < 0.6f;
  // Two distances keep the choice from flickering. A target 1500 away and 60 degrees off starts
  // the extension, which then holds until it is more than 4500 away. Meanwhile the aim point stays
  // 2000 ahead, with the errand's own height and throttle.
  if (!extending_ && distance < 2200 && offTheNose) extending_ = true;
  if (extending_ && distance > 4500) extending_ = false;
  if (extending_) target = p + forward * 2000;
  return true;
}

float SpecialPilot::GroundBelow(const Vector3& at) const {
  RaycastHit hit;
  // The ray starts at 6000 and reaches down to -1000; if it meets no ground, the height is taken
  // as 0.
  if (Physics::Raycast({at.x, 6000, at.z}, Vector3::Down(), hit, 7000, fm_.GroundLayerMask, QueryTriggers::Ignore))
    return hit.point.y;
  return 0;
}

// The nearest ring still hanging, at its own height.
bool SpecialPilot::RingErrand(Vector3& target, float& height, float& throttle) {
  LevelManager* lm = LevelManager::Instance;
  FlightHandler* fh = fm_.CurrentFlightHandler();
  // A negative ring count switches this errand off.
  if (rings_ < 0 || RingsDone() || !lm || !fh || !fh->SelfRigidbody) return false;
  const Vector3 p = fh->SelfRigidbody->Position();
  float best = 1e30f;
  for (const Ref<GameObject>& r : lm->CollectableRings) {
    GameObject* ring = r.Get();
    if (!ring || !ring->ActiveInHierarchy()) continue;
    const float d = Vector3::Distance(ring->GetTransform().Position(), p);
    if (d < best) {
      best = d;
      target = ring->GetTransform().Position();
    }
  }
  // The starting distance is still in place when no active ring was found, and the target is then
  // untouched.
  if (best > 1e29f) return false;
  height = target.y;
  throttle = 0.8f;
  return true;
}

// Over the drop zone the lesson named, the jeep is released so that it drifts onto the target.
bool SpecialPilot::DropErrand(Vector3& target, float& height, float& throttle) {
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
  // True once the target is abeam or behind, and also when the aircraft has no horizontal speed. A
  // target 300 behind still gets the jeep; at 400 nothing is released and the errand flies back
  // for another pass.
  const bool passed = Vector3::Dot(to, v) <= 0;
  if (!fm_.IsOnGround && (to.Magnitude() <= 60 || (passed && to.Magnitude() < 350))) {
    h_.PressSpecial();
    // Makes the release happen once and ends this errand from the next call on.
    dropped_ = true;
    Record(tm->TutorialStage, "drop");
  }
  return true;
}

// The fire its marker shows, low enough to see it from the sprayer.
bool SpecialPilot::FireErrand(Vector3& target, float& height, float& throttle) {
  FireManager* fires = FireManager::Instance;
  FlightHandler* fh = fm_.CurrentFlightHandler();
  if (Level() != 7 || !fires || fires->HasAllFiresBeenPutOut() || !fh || !fh->SelfRigidbody) return false;
  target = fm_.CurrentTargetDestination;
  height = GroundBelow(target) + kErrandHeight;
  throttle = 0.7f;
  return true;
}

// The spray is on only while a fire is below.
void SpecialPilot::Spray() {
  FlightHandler* fh = fm_.CurrentFlightHandler();
  WaterSprayerManager* water = WaterSprayerManager::Instance;
  if (!fh || !water || fh->SpecialLocked) return;
  auto sprayers = fh->GetGameObject().GetComponentsInChildren<WaterSprayHandler>();
  if (sprayers.empty()) return;
  const bool over = sprayers.front()->IsAboveFire && sprayers.front()->ActiveFireID >= 0;
  // The special control toggles the spray, so it is pressed only when the wanted state differs
  // from the current one. With no water left it is not pressed at all. The first sprayer alone
  // decides whether a fire is below.
  if (over != water->IsSpraying && water->WaterLevel > 0) h_.PressSpecial();
}

}  // namespace tv
