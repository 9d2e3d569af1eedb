/*
 * Checks the components that fill a camera's table of cull distances per layer, and two small
 * helpers that set a material's render queue and make a shadow follow the aircraft. The components
 * do their work when they start up, so tests set their fields inside a Scene::Batch and read the
 * table after its block closes. Layer names are global state, which the fixture resets before and
 * after each test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/loop/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Layers.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"
#include "world/SceneHelpers.h"
#include "world/SetCameraRenderDistances.h"
#include "world/SetCullRanges.h"
#include "world/SetRenderQueue.h"

namespace tv {
namespace {

// Collects log messages for as long as it lives. The list is declared before the listener id
// because registering needs it ready, and the destructor unregisters because the listener holds a
// pointer to this object.
struct Said {
  std::vector<std::string> lines;
  int id = Log::AddListener([this](LogType, std::string_view m) { lines.emplace_back(m); });
  ~Said() { Log::RemoveListener(id); }
  bool Has(const std::string& text) const {
    for (const auto& l : lines)
      if (l.find(text) != std::string::npos) return true;
    return false;
  }
};

class Culling : public testing::Test {
 protected:
  void SetUp() override {
    Log::SetEcho(false);
    Layers::ResetToDefaults();
    Layers::SetName(9, "Buildings");
  }
  void TearDown() override {
    Layers::ResetToDefaults();
    Log::SetEcho(true);
  }
  Camera* NewCamera(const char* name) { return engine.GetScene().CreateObject(name)->AddComponent<Camera>(); }
  Engine engine;
};

TEST_F(Culling, MinorObjectsShareOneDistanceAndEveryOtherLayerKeepsTheFarClip) {
  Camera* cam = NewCamera("World");
  cam->LayerCullDistances.fill(123);  // a whole table replaces whatever was there
  {
    Scene::Batch batch(engine.GetScene());
    cam->GetGameObject().AddComponent<SetCullRanges>()->SelfCamera = cam;
  }
  // A distance of 0 means the layer uses the far clip plane. The earlier 123 must be gone from the
  // whole table.
  for (int layer = 0; layer < Layers::Count; ++layer)
    EXPECT_EQ(cam->LayerCullDistances[static_cast<size_t>(layer)], layer == 0 || layer == 9 ? 2000 : 0) << layer;

  Said said;
  // Takes the name off layer 9, so the lookup of "Buildings" fails. The second start-up below
  // still sets layer 0 but leaves 9 at 0.
  Layers::SetName(9, "");
  cam->GetGameObject().AddComponent<SetCullRanges>()->SetCullRange(500);
  EXPECT_TRUE(said.Has("No camera set for SetCullRanges.cs!"));
  EXPECT_EQ(cam->LayerCullDistances[0], 2000);  // untouched without a camera
  {
    Scene::Batch batch(engine.GetScene());
    cam->GetGameObject().AddComponent<SetCullRanges>()->SelfCamera = cam;
  }
  EXPECT_TRUE(said.Has("SetCullRanges: no layer is named \"Buildings\""));
  EXPECT_EQ(cam->LayerCullDistances[0], 2000);
  EXPECT_EQ(cam->LayerCullDistances[9], 0);
}

TEST_F(Culling, AListOfDistancesFillsTheTableTheLaterEntryWinning) {
  Camera* cam = NewCamera("Planes");
  Said said;
  {
    Scene::Batch batch(engine.GetScene());
    auto* d = cam->GetGameObject().AddComponent<SetCameraRenderDistances>();
    // Layer 8 appears twice and ends at 900, the later value. Layers 32 and -1 lie just outside
    // the valid range of 0 to 31 and are reported without touching the table.
    d->LayerMaskData = {{.LayerID = 8, .ViewDistance = 3000},
                        {.LayerID = 31, .ViewDistance = 50},
                        {.LayerID = 8, .ViewDistance = 900},
                        {.LayerID = 32, .ViewDistance = 1},
                        {.LayerID = -1, .ViewDistance = 1}};
  }
  for (int layer = 0; layer < Layers::Count; ++layer)
    EXPECT_EQ(cam->LayerCullDistances[static_cast<size_t>(layer)], layer == 8 ? 900 : layer == 31 ? 50 : 0) << layer;
  EXPECT_TRUE(said.Has("layer 32 is not a render layer"));
  EXPECT_TRUE(said.Has("layer -1 is not a render layer"));
  // Outside a batch the component starts at once, here on an object without a camera.
  engine.GetScene().CreateObject("No Camera")->AddComponent<SetCameraRenderDistances>();
  EXPECT_TRUE(said.Has("Camera is null!"));
}

TEST_F(Culling, HelpersQueueTheirMaterialAndFollowWhatTheyFollow) {
  Scene& s = engine.GetScene();
  auto look = std::make_shared<Material>(Shaders::Particles);
  GameObject* rain = s.CreateObject("Rain");
  rain->AddComponent<MeshRenderer>(Mesh::CreateBox({1, 1, 1}), look);
  auto* queue = rain->AddComponent<SetRenderQueue>();
  queue->RenderQueue = 3100;
  queue->OnValidate();
  // The queue is read from the shared material itself, so other renderers using it would change
  // too.
  EXPECT_EQ(look->EffectiveRenderQueue(), 3100);

  GameObject* plane = s.CreateObject("Plane");
  plane->GetTransform().SetPositionAndRotation({10, 50, 0}, Quaternion::Euler(0, 90, 0));
  GameObject* blob = s.CreateObject("Shadow");
  auto* follow = blob->AddComponent<ShadowFollow>();
  follow->FollowTransform = plane;
  // Yawed by 90 degrees, the plane turns the 3 forward into +x: (10 + 3, 50 - 2, 0) = (13, 48, 0).
  follow->Offset = {0, -2, 3};  // up, and along the aircraft's nose (here +x)
  HeadlessDriver(engine).Step(1);
  const Vector3 at = blob->GetTransform().Position();
  EXPECT_NEAR(at.x, 13, 1e-3);
  EXPECT_NEAR(at.y, 48, 1e-3);
  EXPECT_NEAR(at.z, 0, 1e-3);
  EXPECT_NEAR(Vector3::Dot(blob->GetTransform().Forward(), Vector3::Down()), 1, 1e-4);  // faces straight down
}

}  // namespace
}  // namespace tv
