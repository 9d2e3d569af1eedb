/*
 * Checks the render layer through its statistics and visibility flags, on a null backend instead
 * of a real one. A test builds objects in the fixture's scene, runs Frame() one or more times,
 * then reads what the frame left behind: IsVisible, the draw call and camera counts, or a
 * component's own totals. These results describe the latest frame, so a change to a camera, object
 * or quality level shows only after another Frame(). Projection, material, UI cover and mesh
 * checks mostly call the code directly and need no frame.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <map>
#include <string>

#include "platform/core/Log.h"
#include "platform/render/Cubemap.h"
#include "platform/render/FlareBatch.h"
#include "platform/render/InstancedRenderer.h"
#include "platform/render/LensFlare.h"
#include "platform/render/Light.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderTestSupport.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/TrailRenderer.h"
#include "platform/render/null/NullRenderBackend.h"

using namespace tv;

namespace {

class NullRender : public test::RenderFixture {
 protected:
  void SetUp() override { SetUpRender(std::make_unique<NullRenderBackend>()); }
};

// ---- Visibility ----------------------------------------------------------------------------

struct VisCase {
  // Expected comes last and has no default, so each row has to spell out all the fields before it,
  // even where they equal the defaults.
  const char* Name;
  Vector3 Position;
  int Layer = 0;
  // Zero sets no limit for the layer: rows with 0 are bounded by the camera's far clip alone.
  float LayerCullDistance = 0;  // on the object's layer
  int Quality = 2;
  bool RendererEnabled = true;
  bool ObjectActive = true;
  uint32_t CullingMask = Layers::All;
  bool Expected;
};

// With a vertical half angle of 30 degrees and a 16:9 window, the view at depth 10 reaches 10 *
// tan 30 * 16/9, about 10.26, to each side. A centre at x 10.6 is already outside, so that box
// counts as visible only through its extent, while at 11.4 the extent no longer reaches back in.
// The row at z 1000.4 does the same for the far plane.
TEST_F(NullRender, VisibilityFollowsFrustumMaskDistanceAndEnabledState) {
  const VisCase cases[] = {
      {"in front", {0, 0, 10}, 0, 0, 2, true, true, Layers::All, true},
      {"behind", {0, 0, -10}, 0, 0, 2, true, true, Layers::All, false},
      {"outside the side planes", {100, 0, 10}, 0, 0, 2, true, true, Layers::All, false},
      {"just inside the right edge", {10.6f, 0, 10}, 0, 0, 2, true, true, Layers::All, true},
      {"just outside the right edge", {11.4f, 0, 10}, 0, 0, 2, true, true, Layers::All, false},
      {"past the far clip", {0, 0, 1500}, 0, 0, 2, true, true, Layers::All, false},
      {"straddling the far clip", {0, 0, 1000.4f}, 0, 0, 2, true, true, Layers::All, true},
      {"layer masked out", {0, 0, 10}, 8, 0, 2, true, true, ~Layers::Mask(8), false},
      {"other layers masked out", {0, 0, 10}, 8, 0, 2, true, true, Layers::Mask(8), true},
      {"beyond its layer distance", {0, 0, 100}, 8, 50, 2, true, true, Layers::All, false},
      {"within its layer distance", {0, 0, 40}, 8, 50, 2, true, true, Layers::All, true},
      {"layer distance shrinks at Low", {0, 0, 40}, 8, 50, 0, true, true, Layers::All, false},
      {"renderer disabled", {0, 0, 10}, 0, 0, 2, false, true, Layers::All, false},
      {"object inactive", {0, 0, 10}, 0, 0, 2, true, false, Layers::All, false},
  };
  for (const VisCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Quality is global and the camera is shared by all rows, so each row sets every one of these
    // values again instead of relying on what the last row left.
    QualitySettings::SetQualityLevel(c.Quality);
    camera->CullingMask = c.CullingMask;
    camera->LayerCullDistances.fill(0);
    camera->LayerCullDistances[static_cast<size_t>(c.Layer)] = c.LayerCullDistance;
    MeshRenderer* r = AddBox("box", c.Position);
    r->GetGameObject().SetLayer(c.Layer);
    r->SetEnabled(c.RendererEnabled);
    r->GetGameObject().SetActive(c.ObjectActive);
    Frame();
    EXPECT_EQ(r->IsVisible(), c.Expected);
    // The box has to go before the next row, or boxes from earlier rows would pile up in the
    // scene.
    engine.GetScene().DestroyImmediate(&r->GetGameObject());
  }
}

// The box at z -20 lies behind the main camera, so only the rear camera, turned by 180 degrees,
// can make it visible. When that camera goes, the flag must fall back to false and not keep its
// last value.
TEST_F(NullRender, VisibleToAnyActiveCameraAndClearedWhenNoneSeesIt) {
  MeshRenderer* r = AddBox("behind the main camera", {0, 0, -20});
  Camera* back = AddCamera("rear", {0, 0, 0}, {0, 180, 0});
  Frame();
  EXPECT_TRUE(r->IsVisible());
  back->GetGameObject().SetActive(false);
  Frame();
  EXPECT_FALSE(r->IsVisible());
  // The object is made active again first, so the next frame tests the disabled component alone.
  back->GetGameObject().SetActive(true);
  back->SetEnabled(false);
  Frame();
  EXPECT_FALSE(r->IsVisible());
}

// A forest of copies costs one draw call and only the cells the camera sees (its frustum and
// its layer's cull distance).
TEST_F(NullRender, InstancedCopiesAreCulledByCellAndDrawnInOneCall) {
  GameObject* go = engine.GetScene().CreateObject("forest");
  go->SetLayer(8);
  // The last argument is the cell size. Cell x 0 gets copies at x -490, -470, -450 and -430, well
  // inside -500 to -400, so a cell's four copies are kept or dropped together and never split over
  // an edge.
  auto* forest = go->AddComponent<InstancedRenderer>(Mesh::CreateBox({1, 1, 1}), std::make_shared<Material>(), 100);
  // Ten by ten cells of four copies each, from a row behind the camera to 900 ahead.
  for (int x = 0; x < 10; ++x)
    for (int z = 0; z < 10; ++z)
      for (int k = 0; k < 4; ++k)
        forest->Add(Matrix4x4::Translate({-500.0f + x * 100 + 10 + k * 20, 0, -100.0f + z * 100 + 10 + k * 20}));
  EXPECT_EQ(forest->InstanceCount(), 400);
  const int boxTriangles = 12;
  // The bounds are loose on purpose of the exact cell choice: 360 of 400 means that at least ten
  // cells, as many as the row behind the camera holds, are gone. The order of rows matters, as
  // each must draw fewer copies than the one before.
  struct Case {
    const char* Name;
    float CullDistance;
    int Quality;
    int MinCopies, MaxCopies;
  } cases[] = {
      {"the frustum's cells only", 0, 2, 40, 360},
      {"nearer cells within the layer's distance", 300, 2, 8, 60},
      {"fewer still at Low", 300, 0, 4, 40},
  };
  // Starts far above 400 so that the first row passes the "fewer than before" check.
  int before = 1 << 30;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    QualitySettings::SetQualityLevel(c.Quality);
    camera->LayerCullDistances.fill(0);
    camera->LayerCullDistances[8] = c.CullDistance;
    Frame();
    const FrameStats& st = render->LastFrameStats();
    EXPECT_EQ(st.DrawCalls, 1);
    // The forest is the only thing drawn here, so all triangles are its own: 480 triangles would
    // be 40 copies. Another object in the scene would spoil this division.
    const int copies = st.Triangles / boxTriangles;
    EXPECT_GE(copies, c.MinCopies);
    EXPECT_LE(copies, c.MaxCopies);
    EXPECT_LT(copies, before);
    EXPECT_EQ(copies % 4, 0) << "whole cells";
    before = copies;
    EXPECT_TRUE(forest->IsVisible());
  }
  camera->GetTransform().SetEulerAngles({0, 180, 0});  // facing away from all but the first row
  camera->LayerCullDistances.fill(0);
  // From z -2000, looking towards negative z, even the first row at z -90 to -30 is behind the
  // camera, so no cell is left and the draw call must vanish as well.
  camera->GetTransform().SetPosition({0, 0, -2000});
  Frame();
  EXPECT_FALSE(forest->IsVisible());
  EXPECT_EQ(render->LastFrameStats().DrawCalls, 0);
}

TEST_F(NullRender, SkyDomeIsDrawnWhateverItsSizeButKeepsTheMask) {
  auto sky = std::make_shared<Material>(Shaders::Skybox);
  GameObject* go = engine.GetScene().CreateObject("sky");
  // A radius of 5000 puts the dome's surface far past the camera's far clip, where a box at 1500
  // is already culled. The sky shader's material exempts it from that test, but not from the
  // culling mask checked below.
  auto* r = go->AddComponent<MeshRenderer>(Mesh::CreateSkyDome(5000), sky);
  Frame();
  EXPECT_TRUE(r->IsVisible());
  EXPECT_EQ(render->LastFrameStats().DrawCalls, 1);
  go->SetLayer(9);
  camera->CullingMask = ~Layers::Mask(9);
  Frame();
  EXPECT_FALSE(r->IsVisible());
}

// The cameras are created in the order 0, 1, -1, so the expected order minimap, main, planes can
// come only from sorting by Depth, lowest first.
TEST_F(NullRender, CamerasRenderInDepthOrderAndOnlyWhileActive) {
  camera->Depth = 0;
  Camera* planes = AddCamera("planes", {0, 0, 0});
  planes->Depth = 1;
  Camera* minimap = AddCamera("minimap", {0, 2500, 0}, {90, 0, 0});
  minimap->Depth = -1;
  minimap->TargetTexture = std::make_shared<RenderTexture>(256, 256);
  Frame();
  // Stops the test on a wrong count, as the lines below index the list.
  ASSERT_EQ(render->RenderedCameras().size(), 3u);
  EXPECT_EQ(render->RenderedCameras()[0], minimap);
  EXPECT_EQ(render->RenderedCameras()[1], camera);
  EXPECT_EQ(render->RenderedCameras()[2], planes);
  // The texture carries the number of the frame that last drew into it, which must match that of a
  // camera drawn in the same frame.
  EXPECT_EQ(minimap->TargetTexture->LastRenderedFrame, planes->LastRenderedFrame);
  planes->GetGameObject().SetActive(false);
  Frame();
  EXPECT_EQ(render->RenderedCameras().size(), 2u);
}

// ---- A UI that covers the window -------------------------------------------------------------

// One quad per entry, each its own batch, over a 1280x720 window.
struct UiQuad {
  float X0, Y0, X1, Y1;
  uint8_t Alpha = 255;
  float U1 = 0.1f;  // the swatch's uv reaches this far (0.1 of a 16-texel image: 2 texels)
  bool Clip = false, Additive = false, Diamond = false;
};

// Turns each quad into four vertices, six indices and one batch. The batches keep a pointer to the
// image, so the image must outlive the returned list.
UiDrawList ListOf(std::initializer_list<UiQuad> quads, const Image& image) {
  UiDrawList list;
  for (const UiQuad& q : quads) {
    const auto first = static_cast<uint32_t>(list.Vertices.size());
    // Alpha sits in the top byte over white: 254 gives 0xFEFFFFFF.
    const uint32_t rgba = 0x00FFFFFFu | (static_cast<uint32_t>(q.Alpha) << 24);
    const float cx = (q.X0 + q.X1) * 0.5f, cy = (q.Y0 + q.Y1) * 0.5f;
    // The diamond's corners are the midpoints of the rectangle's sides, so its bounding box equals
    // the rectangle although the corners are missing. This catches a cover test that looks at
    // bounds alone.
    if (q.Diamond)
      list.Vertices.insert(
          list.Vertices.end(),
          {{cx, q.Y0, 0, 0, rgba}, {q.X1, cy, q.U1, 0, rgba}, {cx, q.Y1, q.U1, q.U1, rgba}, {q.X0, cy, 0, q.U1, rgba}});
    else
      list.Vertices.insert(list.Vertices.end(), {{q.X0, q.Y0, 0, 0, rgba},
                                                 {q.X1, q.Y0, q.U1, 0, rgba},
                                                 {q.X1, q.Y1, q.U1, q.U1, rgba},
                                                 {q.X0, q.Y1, 0, q.U1, rgba}});
    UiBatch b;
    b.image = &image;
    b.clip = q.Clip;
    b.additive = q.Additive;
    // Has to be read before this quad's indices are appended, or the batch would start at the next
    // quad.
    b.firstIndex = static_cast<uint32_t>(list.Indices.size());
    b.indexCount = 6;
    // Two triangles share the 0-2 diagonal. For the second quad first is 4, which gives 4, 5, 6
    // and 4, 6, 7.
    for (uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) list.Indices.push_back(first + k);
    list.Batches.push_back(b);
  }
  return list;
}

TEST(UiCover, OnlyAnUprightOpaqueRectangleOverTheWholeWindowCoversIt) {
  Image swatch(16, 16);
  // Pixels holds four bytes per texel with alpha last, so stepping by four from index 3 makes the
  // whole image opaque.
  for (size_t i = 3; i < swatch.Pixels.size(); i += 4) swatch.Pixels[i] = 255;
  swatch.At(15, 15)[3] = 0;  // a see-through texel far out in the image
  // Each row breaks one condition. The diamond is refused for its shape alone: its half sizes are
  // 2640 and 2360, so a window corner lies at 640/2640 + 360/2360, about 0.39, well inside its
  // edge at 1. The see-through texel matters only when U1 is 1, since a reach of 0.1 stays within
  // the first two texels.
  struct Case {
    const char* Name;
    UiQuad Quad;
    bool Covers;
  } cases[] = {
      {"the loading cover, past every edge", {-1000, -1000, 2280, 1720}, true},
      {"exactly the window", {0, 0, 1280, 720}, true},
      {"a pixel short on the right", {0, 0, 1279, 720}, false},
      {"a panel in the middle", {200, 100, 1000, 600}, false},
      {"nearly opaque", {-10, -10, 1300, 740, 254}, false},
      {"over a see-through texel", {-10, -10, 1300, 740, 255, 1.0f}, false},
      {"clipped", {-10, -10, 1300, 740, 255, 0.1f, true}, false},
      {"additive", {-10, -10, 1300, 740, 255, 0.1f, false, true}, false},
      {"a diamond whose box covers it", {-2000, -2000, 3280, 2720, 255, 0.1f, false, false, true}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // A small quad comes first in the list, so the cover has to be found in a later batch.
    EXPECT_EQ(RenderSystem::CoversWindow(ListOf({{100, 100, 200, 200}, c.Quad}, swatch), 1280, 720), c.Covers);
  }
  EXPECT_FALSE(RenderSystem::CoversWindow(UiDrawList{}, 1280, 720));
}

// A UI overlay that draws the given list.
class FixedUi : public UiOverlaySource {
 public:
  // Ignores the window size and hands out a copy, so one List can serve many frames and be swapped
  // between them.
  void BuildDrawList(int, int, UiDrawList& out) override { out = List; }
  UiDrawList List;
};

TEST_F(NullRender, CamerasDrawingToACoveredWindowAreLeftOutButRenderTargetsStillDraw) {
  Image white(4, 4);
  std::fill(white.Pixels.begin(), white.Pixels.end(), uint8_t{255});
  FixedUi ui;
  render->SetUiOverlay(&ui);
  Camera* minimap = AddCamera("minimap", {0, 2500, 0}, {90, 0, 0});
  minimap->TargetTexture = std::make_shared<RenderTexture>(64, 64);
  AddBox("ahead", {0, 0, 10});
  ui.List = ListOf({{-100, -100, 1400, 800}}, white);
  Frame();
  // The main camera draws to the window and is skipped entirely, while the minimap still fills its
  // texture, which may be shown elsewhere.
  ASSERT_EQ(render->RenderedCameras().size(), 1u);
  EXPECT_EQ(render->RenderedCameras()[0], minimap);
  ui.List = ListOf({{0, 0, 640, 720}}, white);  // half the window: the world shows beside it
  Frame();
  EXPECT_EQ(render->RenderedCameras().size(), 2u);
  // The overlay was passed by address and ui is local to the test, while the fixture is torn down
  // later. Detaching it here keeps the render system from holding a dangling pointer.
  render->SetUiOverlay(nullptr);
}

// The blind camera's mask is empty, so it adds to the camera count but not to the draws. If it
// took over the main camera's list, the box would be drawn again and the count would exceed 2. The
// second frame shows that nothing carries over between frames either.
TEST_F(NullRender, EachCameraDrawsOnlyItsOwnView) {
  AddBox("ahead", {0, 0, 10});
  camera->GrayscaleEffect = true;
  Camera* blind = AddCamera("blind", {0, 0, 0});
  blind->Depth = 1;
  blind->CullingMask = 0;
  for (int frame = 0; frame < 2; ++frame) {
    Frame();
    EXPECT_EQ(render->LastFrameStats().Cameras, 2);
    EXPECT_EQ(render->LastFrameStats().DrawCalls, 2);  // the box and the grey pass, both the main camera's
  }
}

TEST_F(NullRender, CubemapCaptureRendersSixFacesOnceAndSeesAllAround) {
  MeshRenderer* behind = AddBox("behind", {0, 0, -10});
  auto cube = std::make_shared<Cubemap>(64);
  // Only requests the capture: the faces are rendered within the next Frame(), where six faces and
  // the camera's own view make 7. The box behind is seen by one of the faces, so its visibility
  // lasts for that frame alone.
  EXPECT_TRUE(camera->RenderToCubemap(cube));
  Frame();
  EXPECT_EQ(render->LastFrameStats().Cameras, 7);
  EXPECT_EQ(cube->LastRenderedFrame, camera->LastRenderedFrame);
  EXPECT_TRUE(behind->IsVisible());
  Frame();
  EXPECT_EQ(render->LastFrameStats().Cameras, 1);  // once only
  EXPECT_FALSE(behind->IsVisible());

  Engine bare;  // no render system: nothing can capture
  Camera* lone = bare.GetScene().CreateObject("lone")->AddComponent<Camera>();
  EXPECT_FALSE(lone->RenderToCubemap(cube));
}

// A mesh is drawn only once it has been uploaded, so a budget of 2 per frame brings five boxes in
// as 2, 4, 5, and then no upload is left to do.
TEST_F(NullRender, MeshUploadsSpreadOverFramesUnderTheBudget) {
  render->Backend().UploadBudgetOverride = 2;
  // The boxes stand at x -2 to 2 and depth 10, well inside the view, so only the upload budget can
  // hold back a draw.
  for (int i = 0; i < 5; ++i) AddBox("chunk", {static_cast<float>(i) - 2, 0, 10});
  int drawn[4];
  for (int f = 0; f < 4; ++f) {
    Frame();
    drawn[f] = render->LastFrameStats().DrawCalls;
  }
  EXPECT_EQ(drawn[0], 2);
  EXPECT_EQ(drawn[1], 4);
  EXPECT_EQ(drawn[2], 5);
  EXPECT_EQ(drawn[3], 5);
  EXPECT_EQ(render->LastFrameStats().MeshUploads, 0);
}

// ---- Cameras --------------------------------------------------------------------------------

struct ScreenCase {
  const char* Name;
  Vector3 CameraPos;
  Vector3 CameraEuler;
  bool Ortho;
  Camera::ViewRect Rect;
  int TargetSize;  // 0: the 1280x720 screen
  Vector3 World;
  Vector3 Expected;
};

// Screen x and y are pixels counted from the bottom left, and z is the distance along the camera's
// forward axis, negative behind it. The right half viewport starts at 640 and is 640 wide, so its
// centre is 640 + 320 = 960. In the orthographic row a height of 5 reaches the top edge, whatever
// the depth.
TEST_F(NullRender, WorldToScreenPointTable) {
  const float t30 = std::tan(30.0f * Mathf::Deg2Rad);
  const float aspect = 1280.0f / 720.0f;
  const ScreenCase cases[] = {
      {"centre", {}, {}, false, {}, 0, {0, 0, 10}, {640, 360, 10}},
      {"top edge of the view", {}, {}, false, {}, 0, {0, 10 * t30, 10}, {640, 720, 10}},
      {"right edge of the view", {}, {}, false, {}, 0, {10 * t30 * aspect, 0, 10}, {1280, 360, 10}},
      {"bottom-left corner", {}, {}, false, {}, 0, {-20 * t30 * aspect, -20 * t30, 20}, {0, 0, 20}},
      {"moved camera", {5, 5, 5}, {}, false, {}, 0, {5, 5, 15}, {640, 360, 10}},
      {"turned right: +x ahead", {}, {0, 90, 0}, false, {}, 0, {10, 0, 0}, {640, 360, 10}},
      {"pitched down: -y ahead", {}, {90, 0, 0}, false, {}, 0, {0, -7, 0}, {640, 360, 7}},
      {"behind has negative z", {}, {}, false, {}, 0, {0, 0, -5}, {640, 360, -5}},
      {"orthographic corner", {}, {}, true, {}, 0, {5 * aspect, 5, 3}, {1280, 720, 3}},
      {"right half viewport", {}, {}, false, {0.5f, 0, 0.5f, 1}, 0, {0, 0, 10}, {960, 360, 10}},
      {"render target", {}, {}, false, {}, 256, {0, 0, 10}, {128, 128, 10}},
  };
  for (const ScreenCase& c : cases) {
    SCOPED_TRACE(c.Name);
    camera->GetTransform().SetPosition(c.CameraPos);
    camera->GetTransform().SetEulerAngles(c.CameraEuler);
    camera->Orthographic = c.Ortho;
    camera->Rect = c.Rect;
    // A target texture replaces the window as the pixel area, so the centre of a 256 texture is
    // 128, 128. The null pointer puts the window back for the other rows.
    camera->TargetTexture = c.TargetSize ? std::make_shared<RenderTexture>(c.TargetSize, c.TargetSize) : nullptr;
    Vector3 s = camera->WorldToScreenPoint(c.World);
    EXPECT_NEAR(s.x, c.Expected.x, 0.05f);
    EXPECT_NEAR(s.y, c.Expected.y, 0.05f);
    EXPECT_NEAR(s.z, c.Expected.z, 1e-3f);
    // The way back lands on the same point, and the ray through the pixel passes through it.
    if (c.Expected.z > 0) {
      Vector3 back = camera->ScreenToWorldPoint(s);
      EXPECT_NEAR(Vector3::Distance(back, c.World), 0.0f, 1e-3f);
      Ray ray = camera->ScreenPointToRay(s);
      // Projects the world point onto the ray to get the nearest point on it, so the distance
      // checked next is how far the ray misses. It works wherever the ray starts, provided that
      // its direction has unit length.
      Vector3 onRay = ray.GetPoint(Vector3::Dot(c.World - ray.Origin, ray.Direction));
      EXPECT_NEAR(Vector3::Distance(onRay, c.World), 0.0f, 1e-3f);
    }
  }
}

// ---- Materials ------------------------------------------------------------------------------

TEST_F(NullRender, SharedMaterialChangesReachEveryRendererButInstancesStayApart) {
  // Both boxes hold the same material object, so a write through road is seen by both without
  // touching either renderer.
  auto road = std::make_shared<Material>(Shaders::Road);
  MeshRenderer* a = AddBox("a", {0, 0, 10}, road);
  MeshRenderer* b = AddBox("b", {1, 0, 10}, road);
  road->SetTextureOffset("_BakedReflectionProbe", {3, 0});
  road->SetFloat("_ReflectionAmount", 0.25f);
  EXPECT_EQ(a->SharedMaterial()->GetTextureOffset("_BakedReflectionProbe"), Vector2(3, 0));
  EXPECT_EQ(b->SharedMaterial()->GetFloat("_ReflectionAmount"), 0.25f);

  // The first GetMaterial call gives this renderer a private copy, and later calls return that
  // copy. Writes to it must not reach road or the other box, so use SharedMaterial for reading
  // without splitting off.
  std::shared_ptr<Material> own = a->GetMaterial();
  EXPECT_NE(own, road);
  EXPECT_EQ(a->GetMaterial(), own);  // made once
  own->SetFloat("_ReflectionAmount", 1.0f);
  EXPECT_EQ(road->GetFloat("_ReflectionAmount"), 0.25f);
  EXPECT_EQ(b->SharedMaterial(), road);
}

// Reading a property that was never set is allowed and gives a neutral value: 0, white, no
// texture, scale 1. HasProperty is the way to tell such a default from a stored value.
TEST(Material, NamedPropertiesAndDefaults) {
  Material m(Shaders::Skybox);
  EXPECT_EQ(m.ShaderName(), "Unlit/TextureFakeLightingSkybox");
  EXPECT_FALSE(m.HasProperty("_Blending"));
  EXPECT_EQ(m.GetFloat("_Blending"), 0.0f);
  EXPECT_EQ(m.GetColor("_Color"), Color::White());
  EXPECT_EQ(m.GetTexture("_MainTex"), nullptr);
  EXPECT_EQ(m.GetTextureScale("_MainTex"), Vector2(1, 1));
  // The version is taken before the writes, as it has to grow when properties change.
  uint64_t v = m.Version();
  m.SetFloat("_Blending", 0.5f);
  auto tex = Texture2D::Solid(Color::Red());
  m.SetTexture("_NextTex", tex);
  EXPECT_TRUE(m.HasProperty("_Blending"));
  EXPECT_TRUE(m.HasProperty("_NextTex"));
  EXPECT_EQ(m.GetTexture("_NextTex"), tex);
  EXPECT_GT(m.Version(), v);
  m.SetTexture("_NextTex", nullptr);  // an emptied slot
  EXPECT_EQ(m.GetTexture("_NextTex"), nullptr);
  EXPECT_TRUE(m.IsTransparent() == false);
  EXPECT_TRUE(Material(Shaders::Particles).IsTransparent());
}

TEST(Texture2D, LoadsByResourceNameAndLogsMissingOnes) {
  // Load is given only a name, so an engine must exist whose resources it can search.
  Engine e;
  auto sky = Texture2D::Solid(Color::Blue());
  e.GetResources().RegisterAsset<Texture2D>("Skyboxes/Skybox_2", sky);
  EXPECT_EQ(Texture2D::Load("Skyboxes/Skybox_2"), sky);
  // The capture must be open before the failing load, or the error it logs would be missed. A
  // missing name gives null and not an exception.
  Log::Capture cap;
  EXPECT_EQ(Texture2D::Load("Skyboxes/Skybox_9"), nullptr);
  EXPECT_TRUE(cap.Contains(LogType::Error, "Skyboxes/Skybox_9"));
}

// ---- Particles ------------------------------------------------------------------------------

class Particles : public NullRender {
 protected:
  // The system sits at depth 20, in view of the main camera. A lifetime of 100 seconds outlasts
  // the tests, so unless one shortens it, the particle count is simply what was emitted.
  ParticleSystem* Make(GameObject* parent = nullptr) {
    GameObject* go = engine.GetScene().CreateObject("rain", parent ? &parent->GetTransform() : nullptr);
    go->GetTransform().SetPosition({0, 0, 20});
    auto* p = go->AddComponent<ParticleSystem>();
    p->SetSharedMaterial(std::make_shared<Material>(Shaders::Particles));
    p->Emission.RateOverTime = 60;
    p->StartLifetime = 100;
    return p;
  }
};

TEST_F(Particles, PlayStopAndEmission) {
  ParticleSystem* p = Make();
  EXPECT_TRUE(p->IsPlaying());  // plays on awake
  Frame(60);                    // one second at 60 per second
  EXPECT_NEAR(p->ParticleCount(), 60, 1);
  EXPECT_TRUE(p->IsVisible());

  // Switching emission off is not the same as stopping: the system goes on playing and keeps its
  // particles. After that, half a second at 120 per second adds 60 to the 60 already there.
  p->Emission.Enabled = false;
  Frame(30);
  EXPECT_NEAR(p->ParticleCount(), 60, 1);
  EXPECT_TRUE(p->IsPlaying());
  p->Emission.Enabled = true;
  p->Emission.RateOverTime = 120;
  Frame(30);
  EXPECT_NEAR(p->ParticleCount(), 120, 2);

  p->Stop();
  EXPECT_FALSE(p->IsPlaying());
  int n = p->ParticleCount();
  Frame(10);
  EXPECT_EQ(p->ParticleCount(), n);  // live particles stay, none added
  // The second argument also clears the live particles, which the plain Stop above leaves in
  // place.
  p->Stop(true, true);
  EXPECT_EQ(p->ParticleCount(), 0);
  p->Play();
  EXPECT_TRUE(p->IsPlaying());
}

TEST_F(Particles, APauseFreezesTheSimulation) {
  ParticleSystem* p = Make();
  p->GravityModifier = 1;
  Frame(20);
  int n = p->ParticleCount();
  // A copy of the position, not a reference, so it keeps the value from before the pause. Index 0
  // stays the same particle because none dies in this test.
  Vector3 first = p->Particles()[0].Position;
  engine.GetTime().TimeScale = 0;
  Frame(30);
  EXPECT_EQ(p->ParticleCount(), n);
  EXPECT_EQ(p->Particles()[0].Position, first);
  engine.GetTime().TimeScale = 1;
  // One frame at 60 per second is due one new particle, enough to show that emission resumes
  // together with gravity.
  Frame(1);
  EXPECT_GT(p->ParticleCount(), n);
  EXPECT_LT(p->Particles()[0].Position.y, first.y);  // falling again
}

TEST_F(Particles, LifetimeDurationChildrenAndBudget) {
  ParticleSystem* p = Make();
  p->StartLifetime = 0.5f;
  Frame(120);
  EXPECT_NEAR(p->ParticleCount(), 30, 2);  // only the last half second lives

  // A one-shot burst ends its duration, then stops playing once its particles are gone.
  p->Looping = false;
  // Twenty frames are 0.33 seconds, past the 0.25 of emission, but the last particles live on
  // until about 0.75. So the system is playing without emitting at first, and after 60 frames, one
  // second in all, it has finished.
  p->Duration = 0.25f;
  p->Stop(true, true);
  p->Play();
  Frame(20);
  EXPECT_TRUE(p->IsPlaying());
  EXPECT_FALSE(p->IsEmitting());
  Frame(40);
  EXPECT_FALSE(p->IsPlaying());
  EXPECT_EQ(p->ParticleCount(), 0);

  ParticleSystem* child = Make(&p->GetGameObject());
  // New systems play on awake, so the child is stopped first. Otherwise Play(true) on the parent
  // would prove nothing about reaching children.
  child->Stop();
  p->Play(true);
  EXPECT_TRUE(child->IsPlaying());
  p->Stop(true);
  EXPECT_FALSE(child->IsPlaying());

  QualitySettings::SetQualityLevel(0);
  child->MaxParticles = 100;
  // Ten frames at this rate ask for about 1667 particles, so the cap alone decides the count:
  // MaxParticles 100, halved at the lowest quality, gives 50.
  child->Emission.RateOverTime = 10000;
  child->Play();
  Frame(10);
  EXPECT_EQ(child->ParticleCount(), 50);  // Low draws half the particles
}

// ---- Trails and flares ----------------------------------------------------------------------

TEST_F(NullRender, TrailFollowsTheObjectAndForgetsOldPoints) {
  GameObject* go = engine.GetScene().CreateObject("contrail");
  auto* t = go->AddComponent<TrailRenderer>();
  t->SetSharedMaterial(std::make_shared<Material>(Shaders::Trail));
  // Half a second is 30 frames, so the 30 points laid while moving are still alive at the first
  // check. The 60 still frames after it last a full second, long enough for them all to expire.
  t->Time = 0.5f;
  for (int i = 0; i < 30; ++i) {
    go->GetTransform().SetPosition({0, 0, 10.0f + i});
    Frame();
  }
  EXPECT_GE(t->PositionCount(), 29);
  EXPECT_TRUE(t->IsVisible());
  Frame(60);  // standing still: every old point expires
  EXPECT_LE(t->PositionCount(), 2);
}

TEST_F(NullRender, FlareBatchDrawsRegisteredLampsThatAreShownInRangeAndActive) {
  std::vector<LensFlare*> lamps;
  for (int i = 0; i < 4; ++i) {
    GameObject* go = engine.GetScene().CreateObject("lamp");
    go->GetTransform().SetPosition({static_cast<float>(i), 0, 50});
    auto* f = go->AddComponent<LensFlare>();
    f->MaxDistance = 7000;
    lamps.push_back(f);
  }
  auto* batch = camera->GetGameObject().AddComponent<FlareBatch>();
  Frame();
  EXPECT_EQ(batch->LastDrawnCount, 4);

  // Three lamps drop out for three different reasons: a flag, a distance of about 50 against a
  // limit of 20, and an inactive object. Only the last lamp is left, and this needs no Refresh.
  lamps[0]->DisabledDuringPlay = true;
  lamps[1]->MaxDistance = 20;
  lamps[2]->GetGameObject().SetActive(false);
  Frame();
  EXPECT_EQ(batch->LastDrawnCount, 1);

  // A lamp switched on after the last refresh waits for the next one.
  GameObject* late = engine.GetScene().CreateObject("late lamp");
  late->GetTransform().SetPosition({0, 1, 50});
  late->AddComponent<LensFlare>();
  Frame();
  EXPECT_EQ(batch->LastDrawnCount, 1);
  batch->Refresh();
  Frame();
  EXPECT_EQ(batch->LastDrawnCount, 2);
  // Registered is not the same as drawn: the flagged lamp and the one out of range stay
  // registered, and with the fourth and the late lamp that makes 4, of which 2 are drawn.
  EXPECT_EQ(batch->RegisteredCount(), 4);  // the inactive lamp dropped out, the late one joined
}

// The flare batch is added before its lamps and refreshed while the scene batch is still open, yet
// it must know all three once that has closed. The inner braces matter, as the scene batch ends
// there, before Frame() runs.
TEST_F(NullRender, FlareBatchBuiltInOneBatchWithItsLampsFindsThem) {
  FlareBatch* batch = nullptr;
  {
    Scene::Batch build(engine.GetScene());  // as scene loads and templates build
    batch = camera->GetGameObject().AddComponent<FlareBatch>();
    for (int i = 0; i < 3; ++i) {
      GameObject* go = engine.GetScene().CreateObject("lamp");
      go->GetTransform().SetPosition({static_cast<float>(i), 0, 50});
      go->AddComponent<LensFlare>();
    }
    batch->Refresh();
  }
  Frame();
  EXPECT_EQ(batch->LastDrawnCount, 3);
}

// ---- Meshes ---------------------------------------------------------------------------------

TEST(MeshBuilders, TrianglesFaceOutwardAndBoundsFit) {
  struct MeshCase {
    const char* Name;
    std::shared_ptr<Mesh> M;
    Vector3 Size;
    // Zero marks an open, flat patch, which has no inside and is checked for facing up instead.
    float Outward;  // +1 outward, -1 inward (sky)
  };
  // The heightfield has 8 cells of size 2 per side, so it is 16 wide. Its height function runs up
  // to x = z = 8, the far edge of the last cell, which gives the 1.6.
  const MeshCase cases[] = {
      {"box", Mesh::CreateBox({2, 4, 6}), {2, 4, 6}, 1},
      {"sphere", Mesh::CreateSphere(1), {2, 2, 2}, 1},
      {"sky dome", Mesh::CreateSkyDome(10), {20, 20, 20}, -1},
      {"cylinder", Mesh::CreateCylinder(1, 3), {2, 3, 2}, 1},
      {"capsule", Mesh::CreateCapsule(0.5f, 3), {1, 3, 1}, 1},
      {"plane", Mesh::CreatePlane(10, 20, 4, 4), {10, 0, 20}, 0},
      {"heightfield",
       Mesh::CreateHeightfield(8, 8, 2, [](int x, int z) { return float(x + z) * 0.1f; }),
       {16, 1.6f, 16},
       0},
  };
  for (const MeshCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const Mesh& m = *c.M;
    EXPECT_NEAR(m.GetBounds().Size().x, c.Size.x, 1e-3f);
    EXPECT_NEAR(m.GetBounds().Size().y, c.Size.y, 1e-3f);
    EXPECT_NEAR(m.GetBounds().Size().z, c.Size.z, 1e-3f);
    ASSERT_EQ(m.Normals.size(), m.Vertices.size());
    // Counts the bad triangles and checks once per shape, so a flipped mesh gives one failure with
    // a number instead of hundreds.
    int wrong = 0;
    for (size_t i = 0; i < m.Indices.size(); i += 3) {
      Vector3 a = m.Vertices[m.Indices[i]], b = m.Vertices[m.Indices[i + 1]], d = m.Vertices[m.Indices[i + 2]];
      // The cross product of two edges shows which way the winding faces. It is taken from the
      // indices and not from the stored normals, which could be right while the winding is wrong.
      Vector3 n = Vector3::Cross(b - a, d - a);
      if (n.SqrMagnitude() < 1e-12f) continue;  // degenerate pole triangles
      Vector3 centre = (a + b + d) / 3.0f;
      // Closed shapes: away from the centre; flat patches: up.
      float dir = c.Outward != 0 ? Vector3::Dot(n, centre - m.GetBounds().Center) * c.Outward : n.y;
      if (dir <= 0) ++wrong;
    }
    EXPECT_EQ(wrong, 0);
  }
}

// ---- The sun's shadow ------------------------------------------------------------------------

// Remembers, per renderer's object, whether its draw looked the shadow up in the last frame.
class ShadowReceivers : public NullRenderBackend {
 public:
  void DrawCamera(const CameraView& view) override {
    // The base class still does its own work for the view, and the recording is added on top.
    NullRenderBackend::DrawCamera(view);
    Receives.clear();
    Shadowed = view.ShadowSize > 0;
    for (const auto* list : {&view.Opaque, &view.Transparent})
      for (const DrawItem& d : *list) Receives[d.Source->GetGameObject().Name()] = d.ReceivesShadow;
  }
  std::map<std::string, bool> Receives;
  bool Shadowed = false;
};

class NullShadow : public test::RenderFixture {
 protected:
  void SetUp() override {
    auto backend = std::make_unique<ShadowReceivers>();
    // The plain pointer has to be taken before the move, which leaves backend empty. It is valid
    // only as long as the render system keeps the backend.
    receivers = backend.get();
    SetUpRender(std::move(backend));
  }
  ShadowReceivers* receivers = nullptr;
};

// Only what reaches into the sun's box around the casters pays for the shadow lookup.
TEST_F(NullShadow, DrawsReachingTheCastersShadowBoxReceiveIt) {
  GameObject* sun = engine.GetScene().CreateObject("Sun");
  sun->GetTransform().SetEulerAngles({90, 0, 0});  // straight down
  sun->AddComponent<Light>();
  // Looks down by about 17 degrees from far back, so that both the caster and the box at y -400,
  // about 39 degrees down, fall within the 30 degree half angle. A culled object would have no
  // entry in Receives.
  camera->GetTransform().SetPosition({0, 0, -500});
  camera->GetTransform().LookAt({0, -150, 0});
  camera->FarClipPlane = 2000;
  AddBox("caster", {0, 5, 0}, nullptr, 4)->CastsShadow = true;  // a box of radius 3.5 about it
  AddBox("under it", {0, 0, 0}, nullptr, 2);
  engine.GetScene()
      .CreateObject("wide ground")
      ->AddComponent<MeshRenderer>(Mesh::CreatePlane(400, 400), std::make_shared<Material>());
  AddBox("beside it", {30, 0, 0}, nullptr, 2);
  AddBox("on the box's edge", {4, 0, 0}, nullptr, 2);
  AddBox("deep below", {0, -400, 0}, nullptr, 2);
  QualitySettings::SetQualityLevel(1);
  Frame();
  ASSERT_TRUE(receivers->Shadowed);
  const std::pair<const char*, bool> cases[] = {
      {"under it", true},   {"wide ground", true}, {"on the box's edge", true},
      {"beside it", false}, {"deep below", false},
  };
  for (const auto& [name, expected] : cases) {
    SCOPED_TRACE(name);
    // Looking up a missing name with [] would insert false, so an object that was never drawn
    // would pass as not receiving. The count check rules that out.
    ASSERT_TRUE(receivers->Receives.count(name));
    EXPECT_EQ(receivers->Receives[name], expected);
  }
  // Without a shadow map nobody looks it up.
  QualitySettings::SetQualityLevel(0);
  Frame();
  EXPECT_FALSE(receivers->Shadowed);
  for (const auto& [name, receives] : receivers->Receives) EXPECT_FALSE(receives) << name;
}

}  // namespace
