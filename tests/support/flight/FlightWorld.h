#pragma once
#include <memory>

#include "autopilot/Autopilot.h"
#include "content/data/ContentLoaders.h"
#include "flight/FlightHandler.h"
#include "flight/FlightManager.h"
#include "flight/InputManager.h"
#include "flight/ThrottleStateHandler.h"
#include "platform/loop/Engine.h"
#include "platform/physics/Rigidbody.h"

namespace tv {

class InputSystem;
class LevelManager;
class MenuButtonHandler;
class ScrollBar;
class PlaneManager;

// The roster from content/ (throws with the loader's error if it does not load).
RosterContent TestRoster();

// A flat test world: a long static runway slab, the managers the flight talks to, the roster
// from content/ and one aircraft, driven only through the pilot's inputs.
class FlightWorld {
 public:
  static constexpr float FrameTime = 0.02f;
  // The runway: x in [-RunwayHalfWidth, RunwayHalfWidth], z from RunwayStart for RunwayLength.
  static constexpr float RunwayHalfWidth = 30;
  static constexpr float RunwayStart = -100;
  static constexpr float RunwayLength = 40000;

  // frameTime is the headless frame length (the physics step stays 0.02 s).
  explicit FlightWorld(int planeId = 0, float frameTime = FrameTime);
  ~FlightWorld();

  Engine& GetEngine() { return *engine_; }
  FlightManager& FM() { return *fm_; }
  FlightHandler& Plane() { return *plane_; }
  Rigidbody& Body() { return *plane_->SelfRigidbody; }
  ThrottleStateHandler& Throttle() { return *throttle_; }
  InputManager& Stick() { return *input_; }
  GameObject& Ground() { return *ground_; }
  // The platform input (keys, gamepad, tilt injectors).
  InputSystem& Platform() { return *input_system_; }
  const RosterContent& Roster() const { return roster_; }
  const PlaneConfig& Config() const { return roster_.Planes[planeId_].PlaneSettings; }

  // Places the aircraft at the runway start and begins the flight (engine off, throttle 0).
  void StartFlight(Vector3 start = {0, 30, 0});
  void Step(int frames = 1);
  bool StepUntil(const std::function<bool()>& pred, int maxFrames);
  double Seconds() const { return frames_ * frameTime_; }
  float FrameLength() const { return frameTime_; }

  // The pilot's controls: the cockpit buttons' own actions, and the middle lever's slider moved
  // as a drag moves it.
  void PressEngineButton() { Press(*engineButton_); }
  void PressGearButton() { Press(*gearButton_); }
  void SetThrottle(float v);
  // The joystick's axes: x roll (+ right), y pitch (+ nose down).
  void SetStick(float x, float y) {
    input_->SetAxis("Horizontal", x);
    input_->SetAxis("Vertical", y);
  }

  // Controls bound to this world's inputs, for the autopilot.
  Autopilot::Controls PilotControls();
  // Sizes the autopilot's circuit to the aircraft's top speed (the numbers are for 140).
  void ScaleCircuit(Autopilot& pilot) const;
  // Runs the autopilot's circuit to the end (or maxSeconds).
  Autopilot::Report FlyCircuit(Autopilot& pilot, float maxSeconds = 400);

  // Attitude helpers for the flying logic.
  float Pitch() const { return plane_->GetPitchDegrees(); }  // negative = nose up
  float Roll() const { return plane_->GetRollDegrees(); }    // negative = right wing down
  float Heading() const;                                     // degrees, 0 = +z, 90 = +x
  float ClimbRate() const { return plane_->SelfRigidbody->Velocity().y; }

 private:
  int planeId_;
  float frameTime_;
  RosterContent roster_;
  std::unique_ptr<Engine> engine_;
  HeadlessDriver* driver_ = nullptr;
  std::unique_ptr<HeadlessDriver> driverOwned_;
  FlightManager* fm_ = nullptr;
  FlightHandler* plane_ = nullptr;
  ThrottleStateHandler* throttle_ = nullptr;
  InputManager* input_ = nullptr;
  LevelManager* level_ = nullptr;
  GameObject* ground_ = nullptr;
  InputSystem* input_system_ = nullptr;
  PlaneManager* roster_mgr_ = nullptr;
  MenuButtonHandler* engineButton_ = nullptr;
  MenuButtonHandler* gearButton_ = nullptr;
  ScrollBar* middleLever_ = nullptr;
  long frames_ = 0;

  static void Press(MenuButtonHandler& button);
};

}  // namespace tv
