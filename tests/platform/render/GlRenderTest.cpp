#include <SDL.h>
#include <gtest/gtest.h>
#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/lsan_interface.h>
#endif

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "platform/core/Log.h"
#include "platform/render/Cubemap.h"
#include "platform/render/InstancedRenderer.h"
#include "platform/render/Light.h"
#include "platform/render/PartsRenderer.h"
#include "platform/render/PngFile.h"
#include "platform/render/RenderTestSupport.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/gl/GlRenderBackend.h"
#include "platform/render/gl/OffscreenContext.h"
#include "platform/render/gl/Window.h"

using namespace tv;

namespace {

struct Rgb {
  float r = 0, g = 0, b = 0;
  float Distance(const Rgb& o) const {
    return std::sqrt((r - o.r) * (r - o.r) + (g - o.g) * (g - o.g) + (b - o.b) * (b - o.b));
  }
};

// Mean colour (0..1) of a block of rows, row 0 at the top.
Rgb MeanRows(const Image& img, int y0, int y1, int x0 = 0, int x1 = -1) {
  if (x1 < 0) x1 = img.Width;
  Rgb s;
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const uint8_t* p = img.At(x, y);
      s.r += p[0];
      s.g += p[1];
      s.b += p[2];
      ++n;
    }
  if (n) {
    s.r /= 255.0f * n;
    s.g /= 255.0f * n;
    s.b /= 255.0f * n;
  }
  return s;
}

// Solid quads in window pixels, optionally clipped: enough UI to see the overlay path.
struct QuadOverlay : UiOverlaySource {
  struct Quad {
    float x, y, w, h;
    Color c;
    bool clip = false;
    int cx = 0, cy = 0, cw = 0, ch = 0;
    const RenderTexture* rt = nullptr;
  };
  std::vector<Quad> Quads;
  void BuildDrawList(int, int, UiDrawList& out) override {
    for (const Quad& q : Quads) {
      uint32_t base = static_cast<uint32_t>(out.Vertices.size());
      uint32_t c = q.c.ToRGBA8();
      out.Vertices.push_back({q.x, q.y, 0, 0, c});
      out.Vertices.push_back({q.x + q.w, q.y, 1, 0, c});
      out.Vertices.push_back({q.x, q.y + q.h, 0, 1, c});
      out.Vertices.push_back({q.x + q.w, q.y + q.h, 1, 1, c});
      UiBatch b;
      b.renderTexture = q.rt;
      b.clip = q.clip;
      b.clipX = q.cx;
      b.clipY = q.cy;
      b.clipW = q.cw;
      b.clipH = q.ch;
      b.firstIndex = static_cast<uint32_t>(out.Indices.size());
      b.indexCount = 6;
      out.Indices.insert(out.Indices.end(), {base, base + 1, base + 2, base + 1, base + 3, base + 2});
      out.Batches.push_back(b);
    }
  }
};

class GlRender : public test::RenderFixture {
 protected:
  void SetUp() override {
    // One context for the whole run: creating one per test costs more than the test.
    static std::string why;
    static bool tried = false;
    if (!tried) {
      tried = true;
      context = OffscreenContext::Create(&why);
    }
    if (!context) GTEST_SKIP() << "No offscreen OpenGL context here (" << why << "); GL render tests skipped";
    auto backend = GlRenderBackend::Create(context);
    if (!backend) GTEST_SKIP() << "OpenGL 3.3 renderer could not start on " << context->RendererName();
    SetUpRender(std::move(backend));
    Screen::SetSize(W, H);
    QualitySettings::SetQualityLevel(0);  // no MSAA: quick on a software rasterizer
  }
  // Sky dome with two generated panoramas, a lit ground plane, a sun and fog.
  void BuildOutdoorScene() {
    camera->GetTransform().SetPosition({0, 3, 0});
    camera->GetTransform().SetEulerAngles({0, 0, 0});
    camera->FarClipPlane = 3000;
    camera->ClearFlags = Camera::ClearMode::Skybox;
    camera->BackgroundColor = Color::Black();

    skyMat = std::make_shared<Material>(Shaders::Skybox);
    skyMat->SetTexture("_MainTex", Texture2D::Generate(64, 32, [](float, float v) {
                         return Color::Lerp(Color(0.1f, 0.3f, 0.9f), Color(0.6f, 0.8f, 1.0f), v);  // blue day
                       }));
    skyMat->SetTexture("_NextTex", Texture2D::Generate(64, 32, [](float, float) {
                         return Color(1.0f, 0.45f, 0.1f);  // orange dusk
                       }));
    skyMat->SetFloat("_Blending", 0);
    skyMat->SetFloat("_Lighting", 1);
    engine.GetScene().CreateObject("Sky")->AddComponent<MeshRenderer>(Mesh::CreateSkyDome(2000), skyMat);

    auto ground = std::make_shared<Material>(Shaders::Lit);
    ground->SetColor("_Color", Color(0.35f, 0.75f, 0.3f));
    engine.GetScene().CreateObject("Ground")->AddComponent<MeshRenderer>(Mesh::CreatePlane(6000, 6000, 8, 8), ground);

    GameObject* sunObj = engine.GetScene().CreateObject("Sun");
    sunObj->GetTransform().SetEulerAngles({50, 30, 0});  // pitched down: shining onto the ground
    sun = sunObj->AddComponent<Light>();
    sun->Intensity = 1.0f;
    RenderSettings::AmbientLight = Color(0.25f, 0.25f, 0.25f);
    RenderSettings::Fog = true;
    RenderSettings::FogModeValue = RenderSettings::FogMode::Linear;
    RenderSettings::FogStartDistance = 20;
    RenderSettings::FogEndDistance = 200;
    RenderSettings::FogColor = Color(0.8f, 0.8f, 0.85f);
  }
  // Set TV_RENDER_TEST_SHOTS to a folder to keep every frame the tests look at.
  Image Shot() {
    Image img;
    EXPECT_TRUE(render->ReadFrame(img));
    if (const char* dir = std::getenv("TV_RENDER_TEST_SHOTS")) {
      const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
      WritePng(std::string(dir) + "/" + info->name() + "_" + std::to_string(shots_++) + ".png", img);
    }
    return img;
  }
  int shots_ = 0;

  static constexpr int W = 320, H = 180;
  static inline std::shared_ptr<OffscreenContext> context;  // one for the whole run
  std::shared_ptr<Material> skyMat;
  Light* sun = nullptr;
};

TEST_F(GlRender, OutdoorSceneShowsSkyAboveLitFoggedGround) {
  BuildOutdoorScene();
  Frame();
  Image img = Shot();
  ASSERT_EQ(img.Width, W);
  ASSERT_EQ(img.Height, H);

  Rgb sky = MeanRows(img, 0, H / 4);
  Rgb farGround = MeanRows(img, H / 2 + 1, H / 2 + 4);
  Rgb nearGround = MeanRows(img, H - 12, H);
  Rgb fog{0.8f, 0.8f, 0.85f};
  // Sky: blue, bright, from the dome (the clear colour is black).
  EXPECT_GT(sky.b, 0.6f);
  EXPECT_GT(sky.b, sky.r + 0.2f);
  // Ground: green where it is near, fogged towards the horizon.
  EXPECT_GT(nearGround.g, nearGround.r + 0.1f);
  EXPECT_GT(nearGround.g, nearGround.b + 0.1f);
  EXPECT_LT(farGround.Distance(fog), nearGround.Distance(fog));
  EXPECT_LT(farGround.Distance(fog), 0.25f);

  // The sun lights the ground: without it only the ambient light is left.
  sun->Intensity = 0;
  Frame();
  Rgb unlit = MeanRows(Shot(), H - 12, H);
  EXPECT_GT(nearGround.g, unlit.g + 0.15f);

  // The sky shader blends to the second panorama and scales by its lighting.
  skyMat->SetFloat("_Blending", 1);
  Frame();
  Rgb dusk = MeanRows(Shot(), 0, H / 4);
  EXPECT_GT(dusk.r, 0.8f);
  EXPECT_GT(dusk.r, dusk.b + 0.5f);
  skyMat->SetFloat("_Lighting", 0.5f);
  Frame();
  EXPECT_NEAR(MeanRows(Shot(), 0, H / 4).r, dusk.r * 0.5f, 0.05f);
}

TEST_F(GlRender, OverlayCameraRenderTargetEffectsAndUi) {
  BuildOutdoorScene();
  // An aircraft on the "Planes" layer, drawn only by the camera that clears depth over the world.
  const int planes = 8;
  Layers::SetName(planes, "Planes");
  camera->CullingMask = ~Layers::Mask(planes);
  auto red = std::make_shared<Material>(Shaders::Unlit);
  red->SetColor("_Color", Color::Red());
  MeshRenderer* box = AddBox("aircraft", {0, 3, 10}, red, 2.0f);
  box->GetGameObject().SetLayer(planes);
  Camera* planeCam = AddCamera("PlaneCamera", {0, 3, 0});
  planeCam->Depth = 1;
  planeCam->ClearFlags = Camera::ClearMode::DepthOnly;
  planeCam->CullingMask = Layers::Mask(planes);

  // A minimap camera rendering into a texture that the UI shows in the top-left corner.
  auto minimap = std::make_shared<RenderTexture>(32, 32);
  Camera* mapCam = AddCamera("MinimapCamera", {0, 2500, 0}, {90, 0, 0});
  mapCam->Depth = -1;
  mapCam->Orthographic = true;
  mapCam->OrthographicSize = 100;
  mapCam->FarClipPlane = 5000;
  mapCam->TargetTexture = minimap;
  mapCam->ClearFlags = Camera::ClearMode::SolidColor;
  mapCam->BackgroundColor = Color::Blue();
  mapCam->CullingMask = 0;  // nothing but its clear colour

  QuadOverlay ui;
  ui.Quads.push_back({0, 0, 40, 40, Color::White(), false, 0, 0, 0, 0, minimap.get()});
  // A yellow bar clipped to its right half.
  ui.Quads.push_back({200, 150, 100, 20, Color::Yellow(), true, 250, 150, 50, 20});
  render->SetUiOverlay(&ui);

  Frame(3);  // meshes upload over the first frames under the per-frame budget
  Image img = Shot();
  Rgb centre = MeanRows(img, H / 2 - 3, H / 2 + 3, W / 2 - 3, W / 2 + 3);
  EXPECT_GT(centre.r, 0.9f);
  EXPECT_LT(centre.g, 0.1f);
  Rgb map = MeanRows(img, 5, 35, 5, 35);
  EXPECT_GT(map.b, 0.9f);
  EXPECT_LT(map.r, 0.1f);
  Image rtPixels;
  ASSERT_TRUE(render->ReadRenderTexture(*minimap, rtPixels));
  EXPECT_EQ(rtPixels.Width, 32);
  EXPECT_GT(MeanRows(rtPixels, 0, 32).b, 0.9f);
  Rgb clippedAway = MeanRows(img, 155, 165, 205, 245);
  Rgb shown = MeanRows(img, 155, 165, 255, 295);
  EXPECT_GT(shown.r, 0.9f);
  EXPECT_GT(shown.g, 0.8f);
  EXPECT_LT(shown.b, 0.2f);
  EXPECT_GT(clippedAway.Distance(shown), 0.3f);
  EXPECT_EQ(render->RenderedCameras().size(), 3u);
  EXPECT_GE(render->LastFrameStats().DrawCalls, 5);

  // Grayscale on the world camera: its pixels lose their colour, the later overlay camera's
  // red box is drawn after the effect and keeps it.
  camera->GrayscaleEffect = true;
  Frame();
  Image gray = Shot();
  Rgb skyGray = MeanRows(gray, 40, 60);
  EXPECT_NEAR(skyGray.r, skyGray.b, 0.02f);
  EXPECT_NEAR(skyGray.g, skyGray.b, 0.02f);
  EXPECT_GT(MeanRows(gray, H / 2 - 3, H / 2 + 3, W / 2 - 3, W / 2 + 3).r, 0.9f);

  // Screenshots are PNG files of the last frame.
  std::string path = (std::filesystem::temp_directory_path() / "tv_render_test_shot.png").string();
  ASSERT_TRUE(render->Screenshot(path));
  Image back;
  ASSERT_TRUE(ReadPng(path, back));
  EXPECT_EQ(back.Width, W);
  EXPECT_EQ(back.Pixels, gray.Pixels);
  std::remove(path.c_str());
  render->SetUiOverlay(nullptr);
}

struct ShaderCase {
  const char* Name;
  const char* Shader;
  std::function<void(Material&)> Setup;
  Rgb Expected;
};

// A camera-filling quad lit head-on by a white sun with no ambient light, so lit shaders show
// their albedo unchanged.
TEST_F(GlRender, ShaderContractsShowTheirNamedProperties) {
  auto solid = [](Color c) { return Texture2D::Solid(c); };
  const ShaderCase cases[] = {
      {"fake lighting scales by _Lighting",
       Shaders::UnlitFakeLighting,
       [](Material& m) { m.SetFloat("_Lighting", 0.5f); },
       {0.5f, 0.5f, 0.5f}},
      {"fake lighting without _Lighting is full bright", Shaders::UnlitFakeLighting, [](Material&) {}, {1, 1, 1}},
      {"lit albedo from colour and texture",
       Shaders::Lit,
       [&](Material& m) {
         m.SetColor("_Color", Color(1, 0.5f, 1));
         m.SetTexture("_MainTex", solid(Color(0.8f, 0.8f, 0.4f)));
       },
       {0.8f, 0.4f, 0.4f}},
      {"terrain overlay covers the main texture",
       Shaders::Terrain,
       [&](Material& m) {
         m.SetTexture("_MainTex", solid(Color::Green()));
         m.SetTexture("_OverlayTex", solid(Color::Red()));
       },
       {1, 0, 0}},
      {"terrain overlay weighs by its alpha",
       Shaders::Terrain,
       [&](Material& m) {
         m.SetTexture("_MainTex", solid(Color::Green()));
         m.SetTexture("_OverlayTex", solid(Color(1, 0, 0, 0)));
       },
       {0, 1, 0}},
      {"dry road shows its colour",
       Shaders::Road,
       [&](Material& m) {
         m.SetColor("_Color", Color(0.4f, 0.4f, 0.4f));
         m.SetTexture("_BakedReflectionProbe", solid(Color::Blue()));
         m.SetFloat("_ReflectionAmount", 0);
       },
       {0.4f, 0.4f, 0.4f}},
  };
  RenderSettings::AmbientLight = Color::Black();
  GameObject* sunObj = engine.GetScene().CreateObject("Sun");  // shines along +z onto the quad
  sunObj->AddComponent<Light>()->LightColor = Color::White();
  camera->ClearFlags = Camera::ClearMode::SolidColor;
  camera->BackgroundColor = Color::Black();
  GameObject* quad = engine.GetScene().CreateObject("quad");
  quad->GetTransform().SetPosition({0, 0, 5});
  auto* r = quad->AddComponent<MeshRenderer>(Mesh::CreateQuad(20, 20), nullptr);
  for (const ShaderCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto m = std::make_shared<Material>(c.Shader);
    c.Setup(*m);
    r->SetSharedMaterial(m);
    Frame();
    Rgb got = MeanRows(Shot(), H / 2 - 10, H / 2 + 10, W / 2 - 10, W / 2 + 10);
    EXPECT_NEAR(got.r, c.Expected.r, 0.04f);
    EXPECT_NEAR(got.g, c.Expected.g, 0.04f);
    EXPECT_NEAR(got.b, c.Expected.b, 0.04f);
  }

  // A wet road mixes in its reflection texture (the sun raised, so no glare comes straight back).
  sunObj->GetTransform().SetEulerAngles({45, 0, 0});
  auto road = std::make_shared<Material>(Shaders::Road);
  road->SetColor("_Color", Color(0.4f, 0.4f, 0.4f));
  road->SetTexture("_BakedReflectionProbe", solid(Color::Blue()));
  road->SetFloat("_ReflectionAmount", 0.3f);
  r->SetSharedMaterial(road);
  Frame();
  Rgb wet = MeanRows(Shot(), H / 2 - 10, H / 2 + 10, W / 2 - 10, W / 2 + 10);
  EXPECT_GT(wet.b, wet.r + 0.1f);

  // Noise and grain break up a flat image; without the effect it stays flat.
  auto flat = std::make_shared<Material>(Shaders::Unlit);
  flat->SetColor("_Color", Color(0.5f, 0.5f, 0.5f));
  r->SetSharedMaterial(flat);
  auto spread = [&] {
    Image img = Shot();
    float lo = 1, hi = 0;
    for (int y = H / 2 - 20; y < H / 2 + 20; ++y)
      for (int x = W / 2 - 20; x < W / 2 + 20; ++x) {
        float v = img.At(x, y)[1] / 255.0f;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
      }
    return hi - lo;
  };
  Frame();
  EXPECT_LT(spread(), 0.02f);
  camera->NoiseEffect = true;
  Frame();
  EXPECT_GT(spread(), 0.1f);
}

// Copies of one mesh land where their own placements say, in their own tints, in one call; a
// mesh whose vertices follow two nodes moves each half with its node and hides a hidden node's.
TEST_F(GlRender, InstancedCopiesAndNodeMeshesDrawWhereTheirPlacementsSay) {
  camera->ClearFlags = Camera::ClearMode::SolidColor;
  camera->BackgroundColor = Color::Black();
  auto unlit = std::make_shared<Material>(Shaders::Unlit);
  GameObject* forest = engine.GetScene().CreateObject("copies");
  auto* copies = forest->AddComponent<InstancedRenderer>(Mesh::CreateQuad(4, 4), unlit, 50);
  copies->Add(Matrix4x4::Translate({-4, 0, 10}), Color::Red());
  copies->Add(Matrix4x4::Translate({4, 0, 10}), Color::Blue());
  copies->Add(Matrix4x4::Translate({0, 0, -500}), Color::Green());  // behind, in a cell of its own
  EXPECT_EQ(copies->CellCount(), 3);                                // 50-unit cells: one for each copy
  forest->SetActive(false);
  Frame();
  const int without = render->LastFrameStats().DrawCalls;
  forest->SetActive(true);
  Frame();
  Image img = Shot();
  Rgb left = MeanRows(img, H / 2 - 5, H / 2 + 5, W / 2 - 60, W / 2 - 40);
  Rgb right = MeanRows(img, H / 2 - 5, H / 2 + 5, W / 2 + 40, W / 2 + 60);
  EXPECT_GT(left.r, 0.9f);
  EXPECT_LT(left.b, 0.1f);
  EXPECT_GT(right.b, 0.9f);
  EXPECT_LT(right.r, 0.1f);
  EXPECT_EQ(render->LastFrameStats().DrawCalls, without + 1);
  forest->SetActive(false);

  // Two quads, one on each node; the mesh's own object stays put.
  auto halves = std::make_shared<Mesh>();
  for (uint8_t n = 0; n < 2; ++n) {
    auto q = Mesh::CreateQuad(4, 4);
    const uint32_t base = static_cast<uint32_t>(halves->Vertices.size());
    for (size_t v = 0; v < q->Vertices.size(); ++v) {
      halves->Vertices.push_back(q->Vertices[v]);
      halves->Normals.push_back(q->Normals[v]);
      halves->Colors.push_back(n == 0 ? Color::Red() : Color::Blue());
      halves->Nodes.push_back(n);
    }
    for (uint32_t i : q->Indices) halves->Indices.push_back(base + i);
  }
  halves->Apply();
  GameObject* a = engine.GetScene().CreateObject("a");
  GameObject* b = engine.GetScene().CreateObject("b");
  a->GetTransform().SetPosition({-4, 0, 10});
  b->GetTransform().SetPosition({4, 0, 10});
  GameObject* holder = engine.GetScene().CreateObject("holder");
  holder->AddComponent<PartsRenderer>(halves, std::vector<std::shared_ptr<Material>>{unlit},
                                      std::vector<GameObject*>{a, b});
  Frame();
  img = Shot();
  EXPECT_GT(MeanRows(img, H / 2 - 5, H / 2 + 5, W / 2 - 60, W / 2 - 40).r, 0.9f);
  EXPECT_GT(MeanRows(img, H / 2 - 5, H / 2 + 5, W / 2 + 40, W / 2 + 60).b, 0.9f);
  b->GetTransform().SetPosition({4, 3, 10});  // the blue half rises with its node
  Frame();
  img = Shot();
  EXPECT_LT(MeanRows(img, H / 2 + 10, H / 2 + 14, W / 2 + 40, W / 2 + 60).b, 0.1f);
  EXPECT_GT(MeanRows(img, H / 2 - 40, H / 2 - 30, W / 2 + 40, W / 2 + 60).b, 0.9f);
  a->SetActive(false);  // and the red one goes with its node
  Frame();
  EXPECT_LT(MeanRows(Shot(), H / 2 - 5, H / 2 + 5, W / 2 - 60, W / 2 - 40).r, 0.1f);
}

// The sun's shadow of a caster darkens the ground under it at Mid, not at Low.
TEST_F(GlRender, ACasterShadowsTheGroundAtMidButNotAtLow) {
  RenderSettings::AmbientLight = Color(0.2f, 0.2f, 0.2f);
  GameObject* sunObj = engine.GetScene().CreateObject("Sun");
  sunObj->GetTransform().SetEulerAngles({90, 0, 0});  // straight down
  sunObj->AddComponent<Light>()->LightColor = Color::White();
  camera->GetTransform().SetPosition({0, 30, 0});
  camera->GetTransform().SetEulerAngles({90, 0, 0});
  auto lit = std::make_shared<Material>(Shaders::Lit);
  engine.GetScene().CreateObject("Ground")->AddComponent<MeshRenderer>(Mesh::CreatePlane(200, 200), lit);
  MeshRenderer* box = AddBox("caster", {0, 5, 0}, lit, 4);
  box->CastsShadow = true;
  auto centreAndEdge = [&] {
    Frame();
    Image img = Shot();
    return std::pair{MeanRows(img, H / 2 - 2, H / 2 + 2, W / 2 - 2, W / 2 + 2).g,
                     MeanRows(img, H / 2 - 2, H / 2 + 2, W / 2 + 60, W / 2 + 64).g};
  };
  // The box's top hides the shadow from above: look at the ground beside it through a hole.
  box->GetGameObject().SetLayer(9);
  camera->CullingMask = ~Layers::Mask(9);
  QualitySettings::SetQualityLevel(1);
  auto [shaded, open] = centreAndEdge();
  EXPECT_LT(shaded, open * 0.6f);
  QualitySettings::SetQualityLevel(0);
  auto [plain, open2] = centreAndEdge();
  EXPECT_NEAR(plain, open2, 0.02f);
}

TEST_F(GlRender, MalformedMeshesDrawWhatIsValidAndSayWhy) {
  auto m = std::make_shared<Mesh>();
  m->Vertices = {{-1, -1, 5}, {-1, 1, 5}, {1, -1, 5}};
  m->Indices = {0, 1, 2, 0, 1, 7, 0, 1};  // a bad index and a dangling pair
  m->SubMeshes = {{0, 300}, {400, 3}};    // ranges past the end
  m->Apply();
  auto white = std::make_shared<Material>(Shaders::Unlit);
  auto* r = engine.GetScene().CreateObject("broken")->AddComponent<MeshRenderer>(m, white);
  r->SetSharedMaterials({white, white});
  auto empty = std::make_shared<Mesh>();
  empty->Indices = {0, 1, 2};  // no vertices at all
  empty->Apply();
  engine.GetScene().CreateObject("empty")->AddComponent<MeshRenderer>(empty, white);
  Log::Capture cap;
  Frame();
  EXPECT_TRUE(cap.Contains(LogType::Warning, "indices past its vertices"));
  Rgb centre = MeanRows(Shot(), H / 2 - 2, H / 2 + 2, W / 2 - 30, W / 2 - 26);
  EXPECT_GT(centre.r, 0.9f);  // the valid triangle is drawn
}

TEST_F(GlRender, CubemapFacesLookAlongTheWorldAxes) {
  auto unlit = [](Color c) {
    auto m = std::make_shared<Material>(Shaders::Unlit);
    m->SetColor("_Color", c);
    return m;
  };
  AddBox("east", {10, 0, 0}, unlit(Color::Red()), 4);
  AddBox("west", {-10, 0, 0}, unlit(Color::Blue()), 4);
  AddBox("above", {0, 10, 0}, unlit(Color::Green()), 4);
  camera->BackgroundColor = Color::Black();
  auto cube = std::make_shared<Cubemap>(32);
  ASSERT_TRUE(camera->RenderToCubemap(cube));
  Frame();
  const Rgb expected[6] = {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
  for (int f = 0; f < 6; ++f) {
    SCOPED_TRACE("face " + std::to_string(f));
    Image face;
    ASSERT_TRUE(render->ReadCubemapFace(*cube, f, face));
    EXPECT_EQ(face.Width, 32);
    EXPECT_LT(MeanRows(face, 12, 20, 12, 20).Distance(expected[f]), 0.1f);
  }
}

}  // namespace

namespace {

// Needs a display (a desktop session, or xvfb-run); skipped otherwise.
TEST(GlWindow, OpensDrawsPresentsAndKeepsTheScreenStateCurrent) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) GTEST_SKIP() << "No DISPLAY; the window test runs on a desktop or under xvfb-run";
#ifdef __SANITIZE_ADDRESS__
  // The X, desktop-bus and driver libraries behind a window keep allocations until exit.
  __lsan::ScopedDisabler systemLibraries;
#endif
  Screen::Reset();
  std::shared_ptr<Window> window = Window::Create(320, 180, "render test");
  if (!window) GTEST_SKIP() << "The display refused an OpenGL 3.3 window";
  EXPECT_EQ(Screen::Width(), window->Width());
  EXPECT_EQ(Screen::Height(), window->Height());
  EXPECT_NE(window->NativeHandle(), nullptr);
  {
    Engine engine;
    auto backend = GlRenderBackend::Create(window);
    ASSERT_NE(backend, nullptr);
    auto& render = engine.AddSystem(std::make_unique<RenderSystem>(std::move(backend)));
    Camera* cam = engine.GetScene().CreateObject("cam")->AddComponent<Camera>();
    cam->BackgroundColor = Color::Red();
    HeadlessDriver(engine).Step(2);
    Image img;
    ASSERT_TRUE(render.ReadFrame(img));
    EXPECT_EQ(img.Width, window->Width());
    EXPECT_GT(img.At(img.Width / 2, img.Height / 2)[0], 240);
  }
  window->SetFullscreen(true);
  EXPECT_EQ(Screen::FullScreen(), window->IsFullscreen());
  window->SetFullscreen(false);
  EXPECT_FALSE(Screen::FullScreen());
  window->Close();
  EXPECT_FALSE(window->IsOpen());
  window.reset();
  SDL_Quit();  // lets SDL's desktop-bus connection go, which leak checking would report
  Screen::Reset();
}

}  // namespace
