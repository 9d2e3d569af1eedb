#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

#include "app/AircraftGallery.h"
#include "content/aircraft/AircraftLook.h"
#include "content/scene/GameScene.h"
#include "platform/app/Screen.h"
#include "platform/core/Log.h"
#include "platform/loop/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/PartsRenderer.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/gl/GlRenderBackend.h"
#include "platform/render/gl/OffscreenContext.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"

using namespace tv;

namespace {
constexpr int kW = 640, kH = 360;

// Pixels that differ between two frames of the same view.
struct Difference {
  std::vector<bool> Changed;
  int Count = 0;
  bool At(int x, int y) const { return x >= 0 && y >= 0 && x < kW && y < kH && Changed[size_t(y) * kW + size_t(x)]; }
};
Difference Diff(const Image& a, const Image& b) {
  Difference d;
  d.Changed.assign(size_t(kW) * kH, false);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const uint8_t *p = a.At(x, y), *q = b.At(x, y);
      const int delta = std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]);
      if (delta > 24) d.Changed[size_t(y) * kW + size_t(x)] = true, ++d.Count;
    }
  return d;
}

// Changed pixels within a few of where a world point lands on screen.
int ChangedNear(const Difference& d, const Camera& cam, const Vector3& world) {
  const Vector3 s = cam.WorldToScreenPoint(world);
  const int cx = static_cast<int>(s.x), cy = kH - 1 - static_cast<int>(s.y);
  int n = 0;
  for (int y = cy - 6; y <= cy + 6; ++y)
    for (int x = cx - 6; x <= cx + 6; ++x) n += d.At(x, y);
  return n;
}

Image Shoot(GalleryStage& stage, RenderSystem& render) {
  stage.Render();
  Image img;
  render.ReadFrame(img);
  return img;
}
}  // namespace

// What a player sees of every aircraft from the side: it fills a fair part of the picture, is
// shaded rather than one flat colour, and shows its windows and both wing-tip lights.
TEST(AircraftGallery, EveryAircraftFromTheSideShowsItsShapeWindowsAndTipLights) {
  static std::string why;
  static OffscreenContext* context = OffscreenContext::Create(&why).release();
  if (!context) GTEST_SKIP() << "No offscreen OpenGL context (" << why << ")";
  auto backend = GlRenderBackend::Create(*context);
  if (!backend) GTEST_SKIP() << "OpenGL 3.3 renderer could not start";
  backend->UploadBudgetOverride = 1000;
  Log::SetEcho(false);
  GameContent content;
  std::string error;
  const char* src = std::getenv("TV_SOURCE_DIR");
  ASSERT_TRUE(LoadGameContent(std::filesystem::path(src ? src : ".") / "content", content, error)) << error;
  Screen::SetSize(kW, kH);
  Engine engine;
  RenderSystem& render = engine.AddSystem(std::make_unique<RenderSystem>(std::move(backend)));
  GalleryStage stage(engine, render, content);
  for (int id = 0; id < static_cast<int>(content.Planes.size()); ++id) {
    SCOPED_TRACE("aircraft " + std::to_string(id));
    ASSERT_TRUE(stage.Load(id));
    stage.Pose(GalleryStage::Side);
    const Image shown = Shoot(stage, render);
    // The aircraft: what changes when it is taken away.
    stage.Aircraft()->SetActive(false);
    const Difference body = Diff(shown, Shoot(stage, render));
    stage.Aircraft()->SetActive(true);
    const float share = static_cast<float>(body.Count) / (kW * kH);
    EXPECT_GT(share, 0.03f);
    EXPECT_LT(share, 0.6f);
    std::set<int> shades;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        if (body.At(x, y))
          shades.insert((shown.At(x, y)[0] >> 4) << 8 | (shown.At(x, y)[1] >> 4) << 4 | shown.At(x, y)[2] >> 4);
    EXPECT_GE(shades.size(), 12u) << "flat";
    // The windows: what changes when the glass turns magenta.
    Material& glass = *stage.Look()->SharedMaterials()[1];
    const Material keep = glass;
    glass.SetFloat("_Glass", 0);
    glass.SetFloat("_Glossiness", 0);
    glass.SetMainColor(Color(1, 0, 1, 1));
    EXPECT_GE(Diff(shown, Shoot(stage, render)).Count, 12) << "no windows to be seen";
    glass = keep;
    // Each tip light: what changes near its place when it goes out.
    for (const char* name : {"NavLightLeft", "NavLightRight"}) {
      Transform* lamp = stage.Aircraft()->GetTransform().Find(std::string("WingLeft/") + name);
      if (!lamp) lamp = stage.Aircraft()->GetTransform().Find(std::string("WingRight/") + name);
      ASSERT_NE(lamp, nullptr) << name;
      lamp->GetGameObject().SetActive(false);
      const Difference light = Diff(shown, Shoot(stage, render));
      lamp->GetGameObject().SetActive(true);
      EXPECT_GT(ChangedNear(light, stage.View(), lamp->Position()), 0) << name << " cannot be seen";
    }
  }
}
