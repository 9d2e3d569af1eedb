// CPU time of one whole flight frame at 60 fps: flight handler, flight controller, ground
// contact, part contacts, landing gear and the physics steps of that frame, with the autopilot
// flying the circuit. Each new circuit starts outside the timing.
#include <benchmark/benchmark.h>

#include <memory>

#include "support/flight/FlightWorld.h"

namespace {

void FlightFrame(benchmark::State& state) {
  const int id = static_cast<int>(state.range(0));
  const float frame = 1.0f / 60.0f;
  tv::FlightWorld world(id, frame);
  std::unique_ptr<tv::Autopilot> pilot;
  auto restart = [&] {
    world.StartFlight();
    world.Step(2);
    pilot = std::make_unique<tv::Autopilot>(world.FM(), world.Plane(), world.PilotControls());
    world.ScaleCircuit(*pilot);
  };
  restart();
  for (auto _ : state) {
    if (pilot->Finished()) {
      state.PauseTiming();
      restart();
      state.ResumeTiming();
    }
    world.Step(1);
    pilot->Update(frame);
  }
  state.SetLabel(id == 0 ? "light single-prop" : "four-engine superjumbo");
  // Percent of a 60 fps frame (16.7 ms) that one flight frame takes: time ÷ (iterations × budget).
  state.counters["pct_of_frame"] = benchmark::Counter(static_cast<double>(state.iterations()) / 60.0 / 100.0,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace

// Aircraft 0 and the aircraft with the most parts (3: four engines, folding gear).
BENCHMARK(FlightFrame)->Arg(0)->Arg(3)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
