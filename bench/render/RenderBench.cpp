// Frame time of the media showcase (3D scene, UI overlay and sound mixing) on whatever GL the
// machine offers offscreen (Mesa's llvmpipe here): the median of 300 frames, with draw calls per
// frame, per resolution and quality preset. Set TV_BENCH_SHOT to a folder to keep the last frame
// of each run as a PNG.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "app/Showcase.h"
#include "platform/app/Screen.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/null/NullAudioBackend.h"
#include "platform/core/Log.h"
#include "platform/loop/Engine.h"
#include "platform/render/PngFile.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/gl/GlRenderBackend.h"
#include "platform/render/gl/OffscreenContext.h"
#include "platform/render/null/NullRenderBackend.h"
#include "platform/widgets/UiSystem.h"

using namespace tv;

namespace {

std::shared_ptr<OffscreenContext> Context() {
  static std::shared_ptr<OffscreenContext> ctx = OffscreenContext::Create();
  return ctx;
}

void ShowcaseFrame(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
  const int quality = static_cast<int>(state.range(2));
  const bool gl = state.range(3) != 0;
  if (gl && !Context()) {
    state.SkipWithError("no offscreen OpenGL context");
    return;
  }
  Screen::SetSize(width, height);
  QualitySettings::SetQualityLevel(quality);
  Engine engine;
  GlRenderBackend* glBackend = nullptr;
  std::unique_ptr<RenderBackend> backend;
  if (gl) {
    auto b = GlRenderBackend::Create(Context());
    glBackend = b.get();
    backend = std::move(b);
  } else {
    backend = std::make_unique<NullRenderBackend>();
  }
  auto& ui = engine.AddSystem(std::make_unique<UiSystem>());
  engine.AddSystem(std::make_unique<AudioSystem>(std::make_unique<NullAudioBackend>()));
  auto& render = engine.AddSystem(std::make_unique<RenderSystem>(std::move(backend)));
  render.SetUiOverlay(&ui);
  render.Backend().UploadBudgetOverride = 1000;  // warm-up is not what is measured
  engine.RegisterScene("showcase", [](Scene& s) { BuildShowcase(s); });
  engine.LoadScene("showcase");
  HeadlessDriver driver(engine, 1.0 / 60.0);
  driver.Step(60);  // rain reaches its steady count
  std::vector<double> ms;
  int64_t drawCalls = 0, triangles = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    driver.Step();
    if (glBackend) glBackend->WaitIdle();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    drawCalls += render.LastFrameStats().DrawCalls;
    triangles += render.LastFrameStats().Triangles;
  }
  std::sort(ms.begin(), ms.end());
  state.counters["median_ms"] = ms.empty() ? 0 : ms[ms.size() / 2];
  state.counters["draw_calls"] = ms.empty() ? 0 : static_cast<double>(drawCalls) / ms.size();
  state.counters["triangles"] = ms.empty() ? 0 : static_cast<double>(triangles) / ms.size();
  if (const char* dir = std::getenv("TV_BENCH_SHOT"); dir && gl) {
    render.Screenshot(std::string(dir) + "/showcase_" + std::to_string(width) + "x" + std::to_string(height) + "_q" +
                      std::to_string(quality) + ".png");
  }
  QualitySettings::Reset();
}

}  // namespace

// Arguments: width, height, quality preset, GL (1) or null backend (0: CPU side only).
BENCHMARK(ShowcaseFrame)
    ->Args({1280, 720, 2, 1})
    ->Args({1280, 720, 0, 1})
    ->Args({640, 360, 2, 1})
    ->Args({640, 360, 0, 1})
    ->Args({1280, 720, 2, 0})
    ->Iterations(300)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
