// The head-up display's own work per frame, on the flat test world with an aircraft in flight:
// every instrument plus the minimap's marker update with 100 ring markers and 10 waypoints (and
// the widget writes an unchanged map makes, expected 0), and one physics step of the chase camera.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "platform/core/Log.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/ProgressBar.h"
#include "platform/widgets/Sprite.h"
#include "support/flight/FlightWorld.h"
#include "views/AltimeterHandler.h"
#include "views/ArrowPointer.h"
#include "views/CameraFollow.h"
#include "views/DigitalCompassHandler.h"
#include "views/DisplayAlt.h"
#include "views/DisplayCurrentAngle.h"
#include "views/DisplayCurrentTime.h"
#include "views/DisplaySpeed.h"
#include "views/MinimapCamera.h"
#include "views/MinimapManager.h"
#include "views/RotateToCurrentAngle.h"
#include "views/SpeedometerHandler.h"

using namespace tv;

namespace {

using M = MinimapManager;

// Prepares what HudFrame measures before its clock runs: the constructor builds the instruments
// and gathers them in `instruments`, fills a minimap with 110 markers, then starts the flight and
// advances the world. HudFrame calls those components directly instead of running engine frames,
// so the timing covers their own work alone. CameraPhysicsStep follows the same pattern with a
// FlightWorld of its own and a single CameraFollow. The pointers held here refer to objects in the
// scene of `world`, so they are good only as long as this struct lives.
struct HudWorld {
  FlightWorld world;
  std::vector<Component*> instruments;
  M* map = nullptr;

  HudWorld() {
    Log::SetEcho(false);
    Scene& s = world.GetEngine().GetScene();
    // Returns the Label rather than its object; callers go back through GetGameObject() to put the
    // instrument on the same object as its label.
    auto label = [&](const char* name) { return s.CreateObject(name)->AddComponent<Label>(); };
    // Three components, one per digit: i = 0, 1 and 2 become the SpeedLabelDigit that each one
    // shows.
    for (int i = 0; i < 3; ++i) {
      auto* d = label("Digit")->GetGameObject().AddComponent<DisplaySpeed>();
      d->SelfDigit = static_cast<DisplaySpeed::SpeedLabelDigit>(i);
      instruments.push_back(d);
    }
    instruments.push_back(label("Alt")->GetGameObject().AddComponent<DisplayAlt>());
    instruments.push_back(label("Clock")->GetGameObject().AddComponent<DisplayCurrentTime>());
    instruments.push_back(label("Pitch")->GetGameObject().AddComponent<DisplayCurrentXAngle>());
    instruments.push_back(label("Roll")->GetGameObject().AddComponent<DisplayCurrentZAngle>());
    auto* alt = s.CreateObject("Altimeter")->AddComponent<AltimeterHandler>();
    // The bar and the label sit on objects of their own, so the handler gets them by pointer,
    // unlike the digit displays above, which share an object with their label.
    alt->SelfProgressBar = s.CreateObject("Bar")->AddComponent<ProgressBar>();
    alt->AltitudeLabel = label("Altitude");
    instruments.push_back(alt);
    auto* speed = s.CreateObject("Speedometer")->AddComponent<SpeedometerHandler>();
    speed->SelfProgressBar = s.CreateObject("Bar")->AddComponent<ProgressBar>();
    speed->SpeedLabel = label("Speed");
    instruments.push_back(speed);
    instruments.push_back(s.CreateObject("Needle")->AddComponent<RotateToCurrentXAngle>());
    instruments.push_back(s.CreateObject("Needle")->AddComponent<RotateToCurrentZAngle>());
    instruments.push_back(s.CreateObject("Strip")->AddComponent<DigitalCompassHandler>());
    GameObject* arrow = s.CreateObject("Arrow");
    arrow->AddComponent<Sprite>();
    instruments.push_back(arrow->AddComponent<ArrowPointer>());

    map = s.CreateObject("Minimap")->AddComponent<M>();
    map->MinimapContainer = s.CreateObject("Container");
    map->MarkerSpriteNames = {"dot", "off", "waypoint", "star", "zone", "self", "ring"};
    map->ZoomLevel = 9;
    GameObject* cam = s.CreateObject("Minimap Camera");
    cam->GetTransform().SetEulerAngles({90, 30, 0});
    cam->AddComponent<MinimapCamera>();
    // Rings scattered over 20 km, waypoints along the route, some in view, most beyond the rim.
    for (int i = 0; i < 100; ++i)
      map->CreateMarker(M::MarkerType::Collectable, false, false, false, M::MarkerStates::Hidden,
                        M::MarkerSprites::GoldRing, M::MarkerSprites::DefaultOffScreen,
                        {std::sin(i * 2.4f) * 10000, 0, std::cos(i * 1.7f) * 10000}, {1, 1, 1}, Color::White());
    // Only waypoint 0 passes true for the second argument. The positions run in a straight line
    // from the origin: waypoint 9 lies at (2700, 0, 7200), about 7.7 km out.
    for (int i = 0; i < 10; ++i)
      map->CreateMarker(M::MarkerType::Waypoint, i == 0, false, true, M::MarkerStates::Hidden,
                        M::MarkerSprites::Waypoint, M::MarkerSprites::DefaultOffScreen, {300.0f * i, 0, 800.0f * i},
                        {1.5f, 1.5f, 1.5f}, Color(1, 0.5f, 0.5f, 0.9f));
    // The flight starts once the instruments and markers exist, and the map gets its player before
    // the world advances, so the steps that follow run with the complete display.
    world.StartFlight({0, 300, 0});
    map->PlayerTransform = &world.Plane().GetGameObject();
    world.Step(2);
  }
};

void HudFrame(benchmark::State& state) {
  HudWorld h;
  // The first update places the markers and may write to many widgets. Running it before `before`
  // is read keeps those writes out of the counter.
  h.map->UpdateMarkers();
  const long before = h.map->WidgetWrites;
  long updates = 0;
  for (auto _ : state) {
    // The world is not stepped inside the loop, so the aircraft stays where the setup left it and
    // each pass sees the same flight state.
    for (Component* c : h.instruments) c->OnFrame();
    h.map->UpdateMarkers();
    ++updates;
  }
  // A difference of two readings divided by the passes: 50 writes over 1000 passes would report
  // 0.05. The max with 1 keeps the divisor above zero.
  state.counters["widget_writes_per_frame"] =
      static_cast<double>(h.map->WidgetWrites - before) / static_cast<double>(std::max(1L, updates));
}
BENCHMARK(HudFrame)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Times CameraFollow::OnPhysicsStep alone; the physics simulation runs only during the setup.
void CameraPhysicsStep(benchmark::State& state) {
  FlightWorld world;
  Log::SetEcho(false);
  Scene& s = world.GetEngine().GetScene();
  GameObject* o = s.CreateObject("Main Camera");
  o->AddComponent<Camera>();
  auto* body = o->AddComponent<Rigidbody>();
  // A kinematic body is not pushed by forces or gravity, which leaves the camera's motion to
  // CameraFollow.
  body->SetIsKinematic(true);
  body->SetUseGravity(false);
  auto* follow = o->AddComponent<CameraFollow>();
  world.StartFlight({0, 30, 0});
  // Advances the flight before timing, so the loop does not measure the first moments after the
  // start. The aircraft then stands still while the camera step repeats.
  world.Step(5);
  for (auto _ : state) follow->OnPhysicsStep();
}
BENCHMARK(CameraPhysicsStep)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
