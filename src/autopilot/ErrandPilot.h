#pragma once
#include <functional>
#include <string>
#include <vector>

#include "autopilot/Autopilot.h"
#include "platform/core/Vector3.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"

namespace tv {

class FlightManager;
class GameObject;
class LevelManager;
class MissionPilot;

// What the special missions ask of a pilot beside the route, still only through the player's
// controls: it taps the lessons' tap steps and does what each lesson step asks (engine,
// throttle, stick, reverse gear, splitting and rejoining the throttles), flies through the rings
// the minimap shows, releases the jeep over its target and sprays the fire its marker shows.
// The route pilot flies everything else (asking through PilotExtras); while a lesson on the
// ground is under way it waits.
class ErrandPilot {
 public:
  struct Hands {
    Autopilot::Controls Flight = {};
    std::function<void()> PressSpecial = {}, PressDrive = {}, PressDoubleSpeed = {}, TapLesson = {};
    std::function<void(float)> SetRightThrottle = {};
  };
  // What the pilot did for one lesson step: its name and the game second ("engine", 12.5).
  struct Action {
    std::string What;
    double At = -1;
  };

  // The one flying beside the route pilot of this run, or null.
  static ErrandPilot* Instance;

  // route: the pilot it works beside; rings: how many rings to fly through before leaving
  // (negative: none asked).
  ErrandPilot(FlightManager& fm, const MissionPilot* route, Hands hands, int rings = -1);
  ~ErrandPilot();
  ErrandPilot(const ErrandPilot&) = delete;
  ErrandPilot& operator=(const ErrandPilot&) = delete;

  bool Beside(const MissionPilot& route) const { return &route == route_; }

  // True while a lesson on the ground holds the route pilot back.
  bool HoldsRoute() const;
  // True while a lesson has its hand on the throttles (the route pilot's throttle waits).
  bool HoldsThrottle() const;
  // Each frame, before the route pilot has its turn.
  void Update(float dt);
  // A place to fly to instead of the route's landing: true with its target, height and throttle.
  bool Errand(Vector3& target, float& height, float& throttle);
  // The seaplane's pick-up: it lands on the water on a line towards the boat, stops beside it
  // and takes off again once the passengers are aboard. True while it flies the aircraft itself.
  bool PickUp(MissionPilot& route);
  // The rings asked for are flown through.
  bool RingsDone() const { return rings_ >= 0 && ringsFlown_ >= rings_; }
  int RingsFlown() const { return ringsFlown_; }
  // The action taken at each lesson step (empty What: none).
  const std::vector<Action>& Actions() const { return actions_; }

 private:
  void Trace();
  void Lesson();
  void BasicLesson(int stage, bool shown);
  void FurtherLesson(int stage, bool shown);
  void SupplyLesson(int stage, bool shown);
  void Record(int stage, const char* what);
  bool RingErrand(Vector3& target, float& height, float& throttle);
  GameObject* NearestRing(LevelManager& lm, const Vector3& p) const;
  void PaceRingLeg(float distance);
  bool DropErrand(Vector3& target, float& height, float& throttle);
  bool FireErrand(Vector3& target, float& height, float& throttle);
  void Spray();
  float GroundBelow(const Vector3& at) const;
  void Hold(float pitch, float heading, float throttle);
  void PickUpStart(MissionPilot& route);
  void PickUpGlide(MissionPilot& route);
  void PickUpOnWater();

  FlightManager& fm_;
  const MissionPilot* route_;
  Hands h_;
  int rings_;
  int ringsFlown_ = 0;
  int ringsAtStart_ = -1;
  bool dropped_ = false;
  bool extending_ = false;
  // The pick-up: its phases, the boat and the landing line's direction towards it.
  enum class PickUps { Off, Outbound, Glide, Flare, Water, TakeOff, Done };
  PickUps pickUp_ = PickUps::Off;
  Vector3 boat_, line_;
  float routeClearance_ = 0;
  int tracedState_ = -1, tracedFrames_ = 0;
  Vector3 errandAt_;
  Ref<GameObject> ring_;
  float ringTime_ = 0, paceAt_ = -1;
  std::vector<GameObject*> passedOver_;
  std::vector<Action> actions_;
};

}  // namespace tv
