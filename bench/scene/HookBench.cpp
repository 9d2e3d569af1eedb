// The cost of calling the components' per-frame hooks, in a scene shaped like the game's during a
// flight: 817 objects, 1053 components of which 519 are live (the rest sit under an inactive root,
// like the hidden aircraft), and few components that do per-frame work (30 on the frame hook, 2
// on the late-frame hook, 2 on the physics-step hook). One frame with exactly one physics step.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "platform/core/Log.h"
#include "platform/loop/Engine.h"
#include "platform/scene/Scene.h"

using namespace tv;

namespace {

int gCalls = 0;

struct Plain : Component {};
struct EveryFrame : Component {
  void OnFrame() override { ++gCalls; }
};
struct LateFrame : Component {
  void OnLateFrame() override { ++gCalls; }
};
struct EveryStep : Component {
  void OnPhysicsStep() override { ++gCalls; }
};

// The first live objects carry the per-frame work; objects beyond one component each come first.
Component* AddComponent(GameObject& o, bool live, int index) {
  if (live && index % 17 == 0 && index / 17 < 30) return o.AddComponent<EveryFrame>();
  if (live && (index == 100 || index == 300)) return o.AddComponent<LateFrame>();
  if (live && (index == 101 || index == 301)) return o.AddComponent<EveryStep>();
  return o.AddComponent<Plain>();
}

void BuildGameShapedScene(Scene& scene) {
  GameObject* shown = scene.CreateObject("Shown");
  GameObject* hidden = scene.CreateObject("Hidden");
  hidden->SetActive(false);
  struct Part {
    GameObject* Root;
    int Objects, Components;
  };
  for (const Part& part : {Part{shown, 515, 519}, Part{hidden, 300, 534}}) {
    const bool live = part.Root == shown;
    for (int i = 0; i < part.Objects; ++i) {
      GameObject* o = scene.CreateObject("Object" + std::to_string(i), &part.Root->GetTransform());
      AddComponent(*o, live, i);
      if (i < part.Components - part.Objects) o->AddComponent<Plain>();
    }
  }
}

void BM_HookDispatchFrame(benchmark::State& state) {
  Log::SetEcho(false);
  Engine engine;
  BuildGameShapedScene(engine.GetScene());
  HeadlessDriver driver(engine, 0.02);
  driver.Step(2);
  gCalls = 0;
  for (auto _ : state) driver.Step(1);
  state.counters["calls/frame"] = benchmark::Counter(gCalls, benchmark::Counter::kAvgIterations);
  state.counters["live"] = static_cast<double>(engine.GetScene().FindComponents<Component>().size());
  state.counters["components"] = static_cast<double>(engine.GetScene().FindComponents<Component>(true).size());
}
BENCHMARK(BM_HookDispatchFrame)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
