/*
 * Sets up a flat headless world around one aircraft and flies it through the pilot's own inputs.
 * The constructor adds the engine's systems, the ground and the managers, then builds the aircraft
 * and runs one frame. StartFlight then begins a flight, and StepUntil and FlyCircuit both advance
 * time through Step, which keeps the frame count. Tests and the autopilot share one route to the
 * buttons, lever and stick.
 */
#include "support/flight/FlightWorld.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "content/aircraft/AircraftBuilder.h"
#include "missions/LevelManager.h"
#include "platform/core/Mathf.h"
#include "platform/input/InputSystem.h"
#include "platform/physics/HeightfieldCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/Layers.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"
#include "platform/widgets/ScrollBar.h"
#include "roster/PlaneManager.h"
#include "ui/MenuButtonHandler.h"

namespace tv {

namespace {
// The environment variable wins over the directory compiled in; with neither, the path is relative
// to the working directory.
std::filesystem::path RosterFile() {
  if (const char* d = std::getenv("TV_SOURCE_DIR")) return std::filesystem::path(d) / "content" / "roster.json";
#ifdef TV_FLIGHT_SOURCE_DIR
  return std::filesystem::path(TV_FLIGHT_SOURCE_DIR) / "content" / "roster.json";
#else
  return "content/roster.json";
#endif
}
}  // namespace

RosterContent TestRoster() {
  auto loaded = LoadRoster(RosterFile());
  if (!loaded.Ok()) throw std::runtime_error(loaded.Error);
  return loaded.Value;
}

// The roster loads in the initialiser list, so a roster that fails to load throws before any
// engine exists.
FlightWorld::FlightWorld(int planeId, float frameTime)
    : planeId_(planeId), frameTime_(frameTime), roster_(TestRoster()) {
  engine_ = std::make_unique<Engine>();
  input_system_ = &engine_->AddSystem(std::make_unique<InputSystem>());
  engine_->AddSystem(std::make_unique<PhysicsWorld>());
  // The driver's member is declared after the engine's, so it is destroyed first and does not
  // outlive the engine it was given.
  driverOwned_ = std::make_unique<HeadlessDriver>(*engine_, frameTime);
  driver_ = driverOwned_.get();
  Scene& scene = engine_->GetScene();

  const int ground = AircraftBuilder::GroundLayer();
  GameObject* runway = scene.CreateObject("Runway");
  runway->SetLayer(ground);
  // A flat height grid: triangle queries are exact, where rays against one huge box are not.
  auto grid = std::make_shared<HeightfieldData>();
  // 25 samples a side make 24 cells of about 1666.7, which together span the 40000 of
  // RunwayLength.
  grid->Width = grid->Depth = 25;
  grid->CellSize = RunwayLength / 24;
  grid->Heights.assign(25 * 25, 0.0f);
  runway->GetTransform().SetPosition({-RunwayLength / 2, 0, RunwayStart});
  runway->AddComponent<HeightfieldCollider>(grid);
  ground_ = runway;

  level_ = scene.CreateObject("LevelManager")->AddComponent<LevelManager>();
  GameObject* rosterObj = scene.CreateObject("PlaneManager");
  roster_mgr_ = rosterObj->AddComponent<PlaneManager>();
  roster_mgr_->Planes = roster_.Planes;
  roster_mgr_->TotalPlanes = static_cast<int>(roster_.Planes.size());
  roster_mgr_->CurrentPlane = planeId;
  input_ = scene.CreateObject("InputManager")->AddComponent<InputManager>();
  {
    // The levers' sliders are there before the handler first becomes active, as in the game.
    Scene::Batch batch(scene);
    throttle_ = scene.CreateObject("Throttle")->AddComponent<ThrottleStateHandler>();
    ScrollBar* levers[3];
    for (ScrollBar*& l : levers) {
      l = scene.CreateObject("Lever", &throttle_->GetTransform())->AddComponent<ScrollBar>();
      l->SetValueWithoutNotify(0);
    }
    throttle_->LeftThrottle = levers[0];
    throttle_->RightThrottle = levers[1];
    throttle_->MiddleThrottle = levers[2];
    // Binding needs the three lever fields above to be filled in first.
    throttle_->BindSliders();
    middleLever_ = levers[2];
  }
  auto button = [&](const char* name, MenuButtonHandler::ButtonAction action) {
    auto* b = scene.CreateObject(name)->AddComponent<MenuButtonHandler>();
    b->CurrentButtonAction = action;
    return b;
  };
  engineButton_ = button("Engine Button", MenuButtonHandler::ButtonAction::EngineToggle);
  gearButton_ = button("Gear Button", MenuButtonHandler::ButtonAction::LandingGearToggle);

  fm_ = scene.CreateObject("FlightManager")->AddComponent<FlightManager>();
  fm_->PlaneSettings = roster_.GlobalSettings;
  fm_->GroundLayerMask = Layers::Mask(ground);
  fm_->FakeWheelPhysicsMaterial = std::make_shared<PhysicsMaterial>("FakeWheel", 0.0f);
  // With friction 0, taking the minimum lets the wheel's own value win over a rougher ground.
  fm_->FakeWheelPhysicsMaterial->FrictionCombine = PhysicsMaterial::Combines::Minimum;

  // at() throws for an id past the roster; a negative id turns into a huge index and throws as
  // well.
  GameObject* aircraft = AircraftBuilder::Build(scene, planeId, roster_.Planes.at(static_cast<size_t>(planeId)),
                                                fm_->FakeWheelPhysicsMaterial);
  if (!aircraft) throw std::runtime_error("no builder for aircraft " + std::to_string(planeId));
  plane_ = aircraft->GetComponent<FlightHandler>();
  // One slot per roster plane keeps the list indexed by plane id; only this aircraft's slot is
  // filled.
  fm_->FlightHandlerList.assign(roster_.Planes.size(), Ref<FlightHandler>());
  fm_->FlightHandlerList[planeId] = plane_;
  Step(1);  // first-frame hooks: the part tree initialises
}

FlightWorld::~FlightWorld() = default;

// The start pose has to be in place before StartLevel. The identity rotation points the nose along
// +z, down the runway, and the stick is centred so no earlier deflection carries over.
void FlightWorld::StartFlight(Vector3 start) {
  fm_->StartPosition = start;
  fm_->StartRotation = Quaternion::Identity();
  fm_->StartLevel();
  SetStick(0, 0);
}

void FlightWorld::Press(MenuButtonHandler& button) {
  button.OnPress(true);
  button.OnPress(false);
}

void FlightWorld::SetThrottle(float v) { middleLever_->SetValue(v); }

void FlightWorld::Step(int frames) {
  driver_->Step(frames);
  frames_ += frames;
}

// Tests pred before each frame and once more after the last, so a limit of 0 still checks it once
// without stepping.
bool FlightWorld::StepUntil(const std::function<bool()>& pred, int maxFrames) {
  for (int i = 0; i < maxFrames; ++i) {
    if (pred()) return true;
    Step(1);
  }
  return pred();
}

// The callbacks hold this world's address, so the world must outlive the controls.
Autopilot::Controls FlightWorld::PilotControls() {
  Autopilot::Controls c;
  c.PressEngine = [this] { PressEngineButton(); };
  c.PressGear = [this] { PressGearButton(); };
  c.SetThrottle = [this](float v) { SetThrottle(v); };
  c.SetStick = [this](float x, float y) { SetStick(x, y); };
  return c;
}

// A top speed of 280 gives a scale of 2: altitude 240, upwind leg 5000, downwind leg 2400.
void FlightWorld::ScaleCircuit(Autopilot& pilot) const {
  const float scale = Config().MaxSpeed / 140;
  pilot.CruiseAltitude = 120 * scale;
  pilot.UpwindLength = 2500 * scale;
  pilot.DownwindLength = 1200 * scale;
}

// The pilot reads the world after each step, so its inputs act from the next frame on. With the
// defaults, 400 s at 0.02 s is at most 20000 frames; on a timeout the report is returned as it
// stands.
Autopilot::Report FlightWorld::FlyCircuit(Autopilot& pilot, float maxSeconds) {
  const int frames = static_cast<int>(maxSeconds / frameTime_);
  for (int i = 0; i < frames && !pilot.Finished(); ++i) {
    Step(1);
    pilot.Update(frameTime_);
  }
  // Let a crash reach the flight controller's failure a frame later.
  Step(2);
  return pilot.Result();
}

// The result runs from -180 to 180, so a nose along -x reads -90, not 270.
float FlightWorld::Heading() const {
  Vector3 f = plane_->GetTransform().Forward();
  return std::atan2(f.x, f.z) * Mathf::Rad2Deg;
}

}  // namespace tv
