// One physics step of a flying scene: with the queries the game's flight code asks each step
// (the headline figure, over 64, 256 and 1024 terrain chunks), with a probe rig and a wide
// sphere cast the game never makes (kept as its own case); and streaming one terrain chunk's
// collider in and out.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/core/Log.h"
#include "platform/loop/Engine.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/HeightfieldCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/scene/Scene.h"

using namespace tv;

namespace {

constexpr int kChunkSamples = 65;  // 64 cells a side
constexpr float kCellSize = 4.0f;  // 256 m chunks
constexpr float kChunkSize = kCellSize * (kChunkSamples - 1);
constexpr int kChunksPerSide = 8;  // 64 chunks, about 2 km square (the game-query case varies it)

// Rolling hills, continuous across chunk borders.
float TerrainHeight(float x, float z) {
  return 4.0f * std::sin(x * 0.011f) * std::cos(z * 0.013f) + 0.5f * std::sin(x * 0.05f + z * 0.03f);
}

std::shared_ptr<HeightfieldData> ChunkData(int cx, int cz) {
  auto d = std::make_shared<HeightfieldData>();
  d->Width = d->Depth = kChunkSamples;
  d->CellSize = kCellSize;
  d->Heights.resize(static_cast<size_t>(kChunkSamples) * kChunkSamples);
  for (int z = 0; z < kChunkSamples; ++z)
    for (int x = 0; x < kChunkSamples; ++x)
      d->Heights[static_cast<size_t>(z) * kChunkSamples + x] =
          TerrainHeight(cx * kChunkSize + x * kCellSize, cz * kChunkSize + z * kCellSize);
  return d;
}

void BuildTerrain(Scene& scene, int chunksPerSide = kChunksPerSide) {
  for (int cz = 0; cz < chunksPerSide; ++cz)
    for (int cx = 0; cx < chunksPerSide; ++cx) {
      GameObject* o = scene.CreateObject("Chunk");
      o->GetTransform().SetPosition({cx * kChunkSize, 0, cz * kChunkSize});
      o->AddComponent<HeightfieldCollider>(ChunkData(cx, cz));
    }
}

std::shared_ptr<CollisionMesh> WheelMesh() {
  auto m = std::make_shared<CollisionMesh>();
  for (int i = 0; i < 16; ++i) {
    float a = i * 6.2831853f / 16;
    m->Vertices.push_back({-0.1f, 0.35f * std::cos(a), 0.35f * std::sin(a)});
    m->Vertices.push_back({0.1f, 0.35f * std::cos(a), 0.35f * std::sin(a)});
  }
  return m;
}

// An aircraft as one compound body of 30 shapes, and the wheel and probe points its game code
// casts rays from every step.
struct Aircraft {
  Rigidbody* Body = nullptr;
  std::vector<Transform*> RayPoints;
};

Aircraft BuildAircraft(Scene& scene, const Vector3& pos) {
  Aircraft a;
  GameObject* root = scene.CreateObject("Plane");
  root->GetTransform().SetPosition(pos);
  a.Body = root->AddComponent<Rigidbody>();
  a.Body->SetMass(1000);
  a.Body->SetInterpolation(Rigidbody::Interpolations::Interpolate);
  Transform* rt = &root->GetTransform();
  root->AddComponent<BoxCollider>(Vector3(1.2f, 1.2f, 3));
  auto part = [&](const char* name, const Vector3& local) {
    GameObject* o = scene.CreateObject(name, rt);
    o->GetTransform().SetLocalPosition(local);
    return o;
  };
  for (int i = 0; i < 6; ++i) {  // wing panels
    part("Wing", {-5.5f + 2.2f * i, 0.2f, 0.2f})->AddComponent<BoxCollider>(Vector3(2.1f, 0.15f, 1.4f));
  }
  for (int i = 0; i < 4; ++i)
    part("Fuselage", {0, 0, -1.6f - 1.0f * i})
        ->AddComponent<BoxCollider>(Vector3(0.9f - 0.15f * i, 0.9f - 0.15f * i, 1.0f));
  part("Tail", {0, 0.8f, -5.2f})->AddComponent<BoxCollider>(Vector3(0.1f, 1.2f, 0.9f));
  part("StabL", {-1.2f, 0.2f, -5.3f})->AddComponent<BoxCollider>(Vector3(1.6f, 0.1f, 0.7f));
  part("StabR", {1.2f, 0.2f, -5.3f})->AddComponent<BoxCollider>(Vector3(1.6f, 0.1f, 0.7f));
  part("Nose", {0, 0, 1.8f})->AddComponent<SphereCollider>(0.55f);
  part("Engine", {0, 0, 2.4f})->AddComponent<CapsuleCollider>(0.4f, 1.2f, 2);
  part("Canopy", {0, 0.75f, 0.3f})->AddComponent<CapsuleCollider>(0.35f, 1.4f, 2);
  for (int i = 0; i < 4; ++i)
    part("Pod", {-4.0f + (i < 2 ? 0 : 8.0f) + 0.8f * (i % 2), -0.2f, 0.6f})->AddComponent<SphereCollider>(0.25f);
  for (int i = 0; i < 3; ++i)
    part("Strut", {i == 0 ? 0.0f : (i == 1 ? -1.3f : 1.3f), -0.8f, i == 0 ? 1.4f : -0.2f})
        ->AddComponent<BoxCollider>(Vector3(0.12f, 0.8f, 0.12f));
  auto wheel = WheelMesh();
  const Vector3 wheels[3] = {{0, -1.4f, 1.4f}, {-1.3f, -1.4f, -0.2f}, {1.3f, -1.4f, -0.2f}};
  // The wheels slide without friction while the aircraft is controllable.
  auto fakeWheel = std::make_shared<PhysicsMaterial>("FakeWheel", 0.0f);
  fakeWheel->FrictionCombine = PhysicsMaterial::Combines::Minimum;
  for (const Vector3& w : wheels) {
    GameObject* o = part("Wheel", w);
    o->AddComponent<MeshCollider>(wheel, true)->SetMaterial(fakeWheel);
    a.RayPoints.push_back(&o->GetTransform());
  }
  part("Flap", {0, 0.1f, -0.9f})->AddComponent<BoxCollider>(Vector3(3.0f, 0.08f, 0.4f));
  part("Antenna", {0, 1.2f, -1.0f})->AddComponent<CapsuleCollider>(0.05f, 0.6f, 1);
  part("Ventral", {0, -0.7f, -4.6f})->AddComponent<BoxCollider>(Vector3(0.1f, 0.5f, 0.8f));
  for (int i = 0; a.RayPoints.size() < 25; ++i) {  // probes along the airframe
    GameObject* probe = part("Probe", {-5.0f + 0.45f * i, -0.3f, (i % 3) - 1.0f});
    a.RayPoints.push_back(&probe->GetTransform());
  }
  return a;
}

// Game code of the aircraft: keeps it sliding forwards and asks the queries it asks.
struct FlightProbe : Component {
  Aircraft* Plane = nullptr;
  int Queries = 2;  // 0 none, 1 the rays, 2 the rays and the sphere cast
  int Hits = 0;
  int GroundedSteps = 0;
  void OnPhysicsStep() override {
    Rigidbody& rb = *Plane->Body;
    Vector3 p = rb.Position();
    float limit = kChunkSize * kChunksPerSide - 100;
    if (p.z > limit || p.x > limit) {
      rb.SetPosition({300, TerrainHeight(300, 300) + 3, 300});
      rb.SetRotation(Quaternion::Identity());
    }
    Vector3 v = rb.Velocity();
    // Upright and forwards, the way the flight code steers it on the ground.
    rb.SetVelocity({v.x * 0.5f, v.y, 12.0f});
    rb.SetAngularVelocity(Vector3::Zero());
    RaycastHit hit;
    if (Physics::Raycast(Plane->RayPoints[0]->Position(), Vector3::Down(), 1.0f, Physics::AllLayers,
                         QueryTriggers::Ignore))
      ++GroundedSteps;
    if (Queries >= 1)
      for (Transform* t : Plane->RayPoints)
        Hits += Physics::Raycast(t->Position(), -t->Up(), hit, 5.0f, Physics::AllLayers, QueryTriggers::Ignore) ? 1 : 0;
    if (Queries >= 2) Hits += Physics::SphereCast(p + Vector3(0, 200, 0), 50.0f, Vector3::Down(), hit, 10000) ? 1 : 0;
  }
};

void BM_PhysicsStepAircraftOnTerrain(benchmark::State& state) {
  Log::SetEcho(false);
  Engine engine;
  PhysicsWorld& world = engine.AddSystem(std::make_unique<PhysicsWorld>());
  BuildTerrain(engine.GetScene());
  Aircraft plane = BuildAircraft(engine.GetScene(), {300, TerrainHeight(300, 300) + 3, 300});
  auto* probe = plane.Body->GetGameObject().AddComponent<FlightProbe>();
  probe->Plane = &plane;
  probe->Queries = static_cast<int>(state.range(0));
  HeadlessDriver driver(engine, 0.02);
  driver.Step(100);  // settle onto the ground
  probe->Hits = 0;
  probe->GroundedSteps = 0;
  for (auto _ : state) driver.Step(1);  // one frame = one physics step at 0.02 s
  state.counters["shapes"] = world.CompoundShapeCount(*plane.Body);
  state.counters["chunks"] = world.StaticColliderCount();
  state.counters["hits/step"] = benchmark::Counter(probe->Hits, benchmark::Counter::kAvgIterations);
  state.counters["grounded"] = benchmark::Counter(probe->GroundedSteps, benchmark::Counter::kAvgIterations);
  state.counters["up.y"] = plane.Body->GetTransform().Up().y;
}
BENCHMARK(BM_PhysicsStepAircraftOnTerrain)
    ->ArgName("queries")
    ->Arg(2)
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The flight code's queries in one step of a flight over the terrain, as FlightHandler and the
// chase camera ask them: the anti-tunnelling line from the last position, a grounded ray and a
// wheel-force ray under each of three wheels, the long altitude ray, the camera's floor ray;
// between them the aircraft's spinning propeller and the interpolated pose are written, as the
// frame writes them.
struct GameQueries : Component {
  Aircraft* Plane = nullptr;
  Transform* Propeller = nullptr;
  float Limit = 0;
  Vector3 Previous;
  int Hits = 0;
  void OnPhysicsStep() override {
    Rigidbody& rb = *Plane->Body;
    Vector3 p = rb.Position();
    if (p.z > Limit || p.x > Limit) {
      rb.SetPosition({300, TerrainHeight(300, 300) + 3, 300});
      rb.SetRotation(Quaternion::Identity());
      p = rb.Position();
      Previous = Vector3::Zero();
    }
    Vector3 v = rb.Velocity();
    rb.SetVelocity({v.x * 0.5f, v.y, 40.0f});
    rb.SetAngularVelocity(Vector3::Zero());
    RaycastHit hit;
    const uint32_t ground = Physics::AllLayers;
    if (Previous != Vector3::Zero()) Hits += Physics::Linecast(Previous, p, hit, ground, QueryTriggers::Ignore);
    Previous = p;
    Propeller->SetLocalRotation(Propeller->LocalRotation() * Quaternion::Euler(0, 0, 30));
    for (int w = 0; w < 3; ++w) {
      const Transform& wheel = *Plane->RayPoints[static_cast<size_t>(w)];
      Hits += Physics::Raycast(wheel.Position(), Vector3::Down(), 0.4f, ground, QueryTriggers::Collide);
    }
    for (int w = 0; w < 3; ++w) {
      const Transform& wheel = *Plane->RayPoints[static_cast<size_t>(w)];
      Hits += Physics::Raycast(wheel.Position(), -wheel.Up(), hit, 5, ground, QueryTriggers::Ignore);
    }
    Hits += Physics::Raycast(Plane->RayPoints[0]->Position(), Vector3::Down(), hit, 3000, ground);
    Hits += Physics::Raycast(p + Vector3(0, 4, -14), Vector3::Down(), hit, 60, ground);
  }
};

void BM_PhysicsStepGameQueries(benchmark::State& state) {
  Log::SetEcho(false);
  const int side = static_cast<int>(state.range(0));
  Engine engine;
  PhysicsWorld& world = engine.AddSystem(std::make_unique<PhysicsWorld>());
  BuildTerrain(engine.GetScene(), side);
  Aircraft plane = BuildAircraft(engine.GetScene(), {300, TerrainHeight(300, 300) + 3, 300});
  GameObject* prop = engine.GetScene().CreateObject("Propeller", &plane.Body->GetTransform());
  prop->GetTransform().SetLocalPosition({0, 0, 3});
  auto* game = plane.Body->GetGameObject().AddComponent<GameQueries>();
  game->Plane = &plane;
  game->Propeller = &prop->GetTransform();
  game->Limit = kChunkSize * std::min(side, 8) - 100;  // the same strip of terrain at every size
  HeadlessDriver driver(engine, 0.02);
  driver.Step(100);
  game->Hits = 0;
  for (auto _ : state) driver.Step(1);
  state.counters["chunks"] = world.StaticColliderCount();
  state.counters["hits/step"] = benchmark::Counter(game->Hits, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PhysicsStepGameQueries)
    ->ArgName("side")
    ->Arg(8)
    ->Arg(16)
    ->Arg(32)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// Streaming: a chunk's collider added to (then removed from) a world holding 64 chunks and the
// aircraft; each half is timed up to the point where queries see the change.
void BM_TerrainChunk(benchmark::State& state) {
  Log::SetEcho(false);
  bool timeAdd = state.range(0) == 0;
  Engine engine;
  PhysicsWorld& world = engine.AddSystem(std::make_unique<PhysicsWorld>());
  BuildTerrain(engine.GetScene());
  BuildAircraft(engine.GetScene(), {300, 20, 300});
  world.Sync();
  auto data = ChunkData(8, 8);
  for (auto _ : state) {
    if (!timeAdd) state.PauseTiming();
    GameObject* o = engine.GetScene().CreateObject("Chunk");
    o->GetTransform().SetPosition({8 * kChunkSize, 0, 8 * kChunkSize});
    o->AddComponent<HeightfieldCollider>(data);
    world.Sync();
    if (timeAdd)
      state.PauseTiming();
    else
      state.ResumeTiming();
    engine.GetScene().DestroyImmediate(o);
    world.Sync();
    if (timeAdd) state.ResumeTiming();
  }
  state.SetLabel(timeAdd ? "add" : "remove");
}
BENCHMARK(BM_TerrainChunk)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
