// From a push notification sent to the running game to its coins in the balance: in process
// (NotifyChannel::Deliver) and through the tervalis notify command. The game steps its frames
// back to back, so the figures leave out the wait for the next frame (up to one frame, 16.7 ms
// at 60 fps).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>

#include "app/Notifications.h"
#include "persistence/SaveDataManager.h"
#include "platform/app/NotifyChannel.h"
#include "platform/core/Log.h"
#include "support/GameHarness.h"

using namespace tv;
namespace fs = std::filesystem;

namespace {
struct Game {
  fs::path Root;
  GameHarness Harness;
  Game() : Root(fs::temp_directory_path() / ("tv-notify-bench-" + std::to_string(std::random_device{}()))) {
    fs::create_directories(Root / "run");
    setenv("XDG_RUNTIME_DIR", (Root / "run").c_str(), 1);
    AddNotificationService(Harness.GetEngine(), Root / "data");
    Harness.Start();
  }
  ~Game() {
    std::error_code ec;
    fs::remove_all(Root, ec);
  }
  // Steps until the balance has grown past `before`; the frames it took.
  int StepUntilPaid(int before) {
    int frames = 0;
    while (SaveDataManager::Instance->CoinInfo <= before && frames < 100'000) {
      Harness.Step(1);
      ++frames;
    }
    return frames;
  }
};

void Measure(benchmark::State& state, bool throughCommand) {
  Log::SetEcho(false);
  Game game;
  const std::string message = R"({"data":{"reward":"5"}})";
  const std::string command = "XDG_RUNTIME_DIR='" + (game.Root / "run").string() + "' '" +
                              (fs::path(TV_BUILD_DIR) / "tervalis").string() + "' notify --data-dir '" +
                              (game.Root / "data").string() + "' '" + message + "' > /dev/null";
  double frames = 0;
  for (auto _ : state) {
    const int before = SaveDataManager::Instance->CoinInfo;
    const auto start = std::chrono::steady_clock::now();
    if (throughCommand) {
      if (std::system(command.c_str()) != 0) state.SkipWithError("tervalis notify failed");
    } else if (NotifyChannel::Deliver(game.Root / "data", message).Result != NotifyChannel::Delivery::Kind::Delivered) {
      state.SkipWithError("not delivered");
    }
    frames += game.StepUntilPaid(before);
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  state.counters["frames"] = benchmark::Counter(frames, benchmark::Counter::kAvgIterations);
}

void BM_NotifyToCoins_InProcess(benchmark::State& s) { Measure(s, false); }
void BM_NotifyToCoins_Command(benchmark::State& s) { Measure(s, true); }
}  // namespace

BENCHMARK(BM_NotifyToCoins_InProcess)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(BM_NotifyToCoins_Command)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK_MAIN();
