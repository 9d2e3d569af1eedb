#include <gtest/gtest.h>

#include "app/Showcase.h"
#include "platform/app/Screen.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/null/NullAudioBackend.h"
#include "platform/core/Log.h"
#include "platform/loop/Engine.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/gl/GlRenderBackend.h"
#include "platform/render/gl/OffscreenContext.h"
#include "platform/widgets/UiSystem.h"

using namespace tv;

namespace {
struct Average {
  float r = 0, g = 0, b = 0;
};
Average Region(const Image& img, int x0, int y0, int x1, int y1) {
  Average a;
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const uint8_t* p = img.At(x, y);
      a.r += p[0];
      a.g += p[1];
      a.b += p[2];
      ++n;
    }
  a.r /= n;
  a.g /= n;
  a.b /= n;
  return a;
}
int CountPixels(const Image& img, int x0, int y0, int x1, int y1, bool (*pred)(const uint8_t*)) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) n += pred(img.At(x, y)) ? 1 : 0;
  return n;
}
}  // namespace

// What a person sees in the showcase: sky over green land, the red loading text with its star,
// runway lights, all drawn by the real OpenGL renderer with no display.
TEST(Showcase, RendersSkyLandAndTheChineseOverlay) {
  static std::string why;
  // One context for the run: Mesa keeps driver state that must outlive the test.
  static OffscreenContext* context = OffscreenContext::Create(&why).release();
  if (!context) GTEST_SKIP() << "No offscreen OpenGL context (" << why << ")";
  auto backend = GlRenderBackend::Create(*context);
  if (!backend) GTEST_SKIP() << "OpenGL 3.3 renderer could not start";
  Log::SetEcho(false);
  Screen::SetSize(640, 360);
  QualitySettings::SetQualityLevel(0);
  Image frame;
  {
    Engine engine;
    auto& ui = engine.AddSystem(std::make_unique<UiSystem>());
    engine.AddSystem(std::make_unique<AudioSystem>(std::make_unique<NullAudioBackend>()));
    auto& render = engine.AddSystem(std::make_unique<RenderSystem>(std::move(backend)));
    render.SetUiOverlay(&ui);
    engine.RegisterScene("showcase", [](Scene& s) { BuildShowcase(s); });
    engine.LoadScene("showcase");
    HeadlessDriver(engine).Step(20);
    ASSERT_TRUE(render.ReadFrame(frame));
  }
  RenderSettings::Reset();
  QualitySettings::Reset();
  Screen::Reset();
  Log::SetEcho(true);
  ASSERT_EQ(frame.Width, 640);
  ASSERT_EQ(frame.Height, 360);

  Average sky = Region(frame, 250, 10, 600, 60);
  EXPECT_GT(sky.b, sky.g * 0.95f);
  EXPECT_GT(sky.b, 120);
  Average land = Region(frame, 0, 250, 120, 360);
  EXPECT_GT(land.g, land.r);
  EXPECT_GT(land.g, land.b);
  // The loading text is red ([FF3333] drawn without the label's tint).
  int red =
      CountPixels(frame, 20, 15, 220, 60, [](const uint8_t* p) { return p[0] > 150 && p[1] < 110 && p[2] < 110; });
  EXPECT_GT(red, 40);
  // The yellow star sliding in at the top right.
  int yellow =
      CountPixels(frame, 540, 20, 640, 90, [](const uint8_t* p) { return p[0] > 200 && p[1] > 160 && p[2] < 90; });
  EXPECT_GT(yellow, 30);
}
