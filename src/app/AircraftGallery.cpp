/*
 * Draws the loaded aircraft offscreen and saves a PNG of each from four fixed viewpoints. The run
 * loads the content, opens a GL context and a renderer, and hands the engine to a stage that
 * furnishes its scene once and then swaps aircraft in and out. The order is Load, Pose, Render,
 * Screenshot: Load measures the size and standing height from which Pose places both the aircraft
 * and the camera. A failed aircraft or picture sets the exit status to 1, and the loop goes on
 * with the rest.
 */
#include "app/AircraftGallery.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "app/AppOptions.h"
#include "content/aircraft/AircraftBuilder.h"
#include "content/aircraft/AircraftLook.h"
#include "content/aircraft/PropellerLook.h"
#include "content/scene/GameScene.h"
#include "flight/PlanePartHandler.h"
#include "platform/app/Screen.h"
#include "platform/core/Log.h"
#include "platform/loop/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/FlareBatch.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/PartsRenderer.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/gl/GlRenderBackend.h"
#include "platform/render/gl/OffscreenContext.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"

namespace tv {

namespace {
// Where the camera stands for one picture, around the aircraft's bounds.
struct GalleryView {
  const char* Name = "";
  float Yaw = 0, Pitch = 0;  // degrees the camera looks from, about the aircraft
  float Distance = 1.6f;     // of the aircraft's size
  float Bank = 0;            // the aircraft's roll
  float Height = 0;          // above the ground, of the aircraft's size (0: standing on it)
  bool Spinning = false;     // propellers as discs
};

// A row's index is its view number, so the order must match Front, Side, Top, Turn in
// GalleryStage. ViewCount is a separate constant: a fifth row stays out of reach until it grows
// too.
constexpr GalleryView kViews[] = {
    {.Name = "front", .Yaw = 215, .Pitch = 14, .Distance = 1.25f},
    {.Name = "side", .Yaw = 270, .Pitch = 14, .Distance = 1.35f},
    {.Name = "top", .Yaw = 180, .Pitch = 80, .Distance = 1.35f},
    {.Name = "turn", .Yaw = 30, .Pitch = 20, .Distance = 1.5f, .Bank = -30, .Height = 0.9f, .Spinning = true},
};

// Rolling fields with a runway: something under the aircraft that reads as the ground.
void BuildGround(Scene& scene) {
  auto ground = Mesh::CreateHeightfield(96, 96, 25, [](int x, int z) {
    return 3.0f * std::sin(x * 0.21f) * std::cos(z * 0.17f) + 1.5f * std::sin(z * 0.5f + x * 0.1f) - 2.0f;
  });
  // One colour per vertex. The factor k runs from 0.70 to 1.0, so green varies between 0.385 and
  // 0.55 in broad patches.
  ground->Colors.resize(ground->Vertices.size());
  for (size_t i = 0; i < ground->Vertices.size(); ++i) {
    const Vector3& v = ground->Vertices[i];
    const float k = 0.85f + 0.15f * std::sin(v.x * 0.05f + v.z * 0.03f);
    ground->Colors[i] = Color(0.36f * k, 0.55f * k, 0.27f * k, 1);
  }
  ground->Apply();
  GameObject* g = scene.CreateObject("Ground");
  g->GetTransform().SetPosition({0, -1.5f, 0});
  g->AddComponent<MeshRenderer>(ground, std::make_shared<Material>(Shaders::Lit));
  GameObject* runway = scene.CreateObject("Runway");
  runway->GetTransform().SetPosition({0, -0.02f, 0});
  auto tarmac = std::make_shared<Material>(Shaders::Lit);
  tarmac->SetMainColor(Color(0.33f, 0.34f, 0.36f, 1));
  runway->AddComponent<MeshRenderer>(Mesh::CreatePlane(60, 600), tarmac);
}

// Sets the shared render settings and fills the scene; the returned camera belongs to the scene.
// Fog is complete at 2400, well inside the far plane at 4000, and the background has the fog's
// colour, so distant ground fades out instead of ending at an edge.
Camera* BuildStage(Scene& scene) {
  RenderSettings::Fog = true;
  RenderSettings::FogColor = Color(0.68f, 0.78f, 0.9f);
  RenderSettings::FogModeValue = RenderSettings::FogMode::Linear;
  RenderSettings::FogStartDistance = 300;
  RenderSettings::FogEndDistance = 2400;
  RenderSettings::AmbientLight = Color(0.42f, 0.45f, 0.52f);
  GameObject* sun = scene.CreateObject("Sun");
  sun->GetTransform().SetEulerAngles({48, 140, 0});
  sun->AddComponent<Light>()->Intensity = 1.05f;
  GameObject* eye = scene.CreateObject("Gallery Camera");
  auto* cam = eye->AddComponent<Camera>();
  cam->FieldOfView = 35;
  cam->NearClipPlane = 0.3f;
  cam->FarClipPlane = 4000;
  cam->BackgroundColor = RenderSettings::FogColor;
  eye->AddComponent<FlareBatch>();
  BuildGround(scene);
  return cam;
}

}  // namespace

// Out-of-range views are clamped as in Pose, so the name and the picture agree: -1 gives "front"
// and 7 gives "turn".
const char* GalleryStage::ViewName(int view) { return kViews[std::clamp(view, 0, ViewCount - 1)].Name; }

// The ground, sun and camera are made here, once, and stay while aircraft change. The stage keeps
// references, so the engine, the render system and the content must outlive it.
GalleryStage::GalleryStage(Engine& engine, RenderSystem& render, const GameContent& content)
    : engine_(engine), render_(render), content_(content), camera_(BuildStage(engine.GetScene())) {}

bool GalleryStage::Load(int id) {
  Scene& scene = engine_.GetScene();
  // The last aircraft goes first, so two never stand in one picture. Both pointers are cleared at
  // once because they refer to the destroyed object.
  if (aircraft_) scene.DestroyImmediate(aircraft_);
  aircraft_ = nullptr;
  look_ = nullptr;
  // The range test must come before the indexing of Planes below. After a refusal here aircraft_
  // is null, and Pose then does nothing.
  if (id < 0 || id >= static_cast<int>(content_.Planes.size()) || !AircraftBuilder::CanBuild(id)) return false;
  aircraft_ =
      AircraftBuilder::Build(scene, id, content_.Planes[static_cast<size_t>(id)], std::make_shared<PhysicsMaterial>());
  if (aircraft_) look_ = AircraftLook::Dress(*aircraft_, content_.AircraftModels.at(static_cast<size_t>(id)));
  TV_ERR_FAIL_COND_V_MSG(!look_, false, "Gallery: aircraft " + std::to_string(id) + " could not be built");
  const Bounds b = look_->WorldBounds();
  // The longest side of the bounds is the unit for the views' distances and heights, so small and
  // large aircraft fill the frame alike.
  size_ = std::max({b.Size().x, b.Size().y, b.Size().z});
  // Measured before Pose moves the aircraft. If its lowest point is at y = -1.8, lifting it by 1.8
  // brings that point to 0.
  standHeight_ = -b.Min().y;  // wheels (or floats) on the runway
  // The batch sits on the camera, which stays from one aircraft to the next, so it is refreshed
  // after each build.
  camera_->GetComponent<FlareBatch>()->Refresh();
  return true;
}

void GalleryStage::Pose(int view) {
  if (!aircraft_) return;
  const GalleryView& v = kViews[std::clamp(view, 0, ViewCount - 1)];
  Transform& t = aircraft_->GetTransform();
  // A height of 0 means standing on the runway. The turn view's 0.9 puts an aircraft of size 10 at
  // y = 9.
  t.SetPosition({0, v.Height > 0 ? v.Height * size_ : standHeight_, 0});
  t.SetRotation(Quaternion::Euler(0, 0, v.Bank));
  // The speed is set in both cases, so a still view does not inherit discs from a turn posed
  // before it.
  for (PropellerLook* p : aircraft_->GetComponentsInChildren<PropellerLook>(true)) p->Show(v.Spinning ? 1800.0f : 0.0f);
  // Read after the move and the roll, since both shift the bounds the camera aims at.
  const Vector3 centre = look_->WorldBounds().Center;
  const Vector3 ahead = Quaternion::Euler(v.Pitch, v.Yaw, 0) * Vector3::Forward();
  const float halfFov = camera_->FieldOfView * 0.5f * Mathf::Deg2Rad;
  // Backs away from the centre until the field of view spans Distance times the size. With size
  // 10, Distance 1.25 and a 35 degree field, that is 10 * 1.25 * 0.5 / tan(17.5), about 19.8
  // units.
  const Vector3 from = centre - ahead * (size_ * v.Distance * 0.5f / std::tan(halfFov));
  camera_->GetTransform().SetPosition(from);
  camera_->GetTransform().SetRotation(Quaternion::LookRotation(centre - from));
}

void GalleryStage::Render() { render_.Render(engine_); }

int RunAircraftGallery(const AppOptions& o) {
  GameContent content;
  std::string error;
  if (!LoadGameContent(o.ContentDir.empty() ? DefaultContentDirectory() : o.ContentDir, content, error)) {
    Log::Error("Content could not be loaded: " + error);
    return 1;
  }
  const std::filesystem::path folder = o.Screenshots.empty() ? std::filesystem::path(".") : o.Screenshots;
  std::error_code ec;
  // The error code keeps a failure from throwing. It is not read; the result of each Screenshot
  // call decides the status.
  std::filesystem::create_directories(folder, ec);
  std::shared_ptr<OffscreenContext> context = OffscreenContext::Create(&error);
  if (!context) {
    Log::Error("The gallery needs offscreen rendering: " + error);
    return 1;
  }
  Screen::SetSize(1280, 720);
  auto backend = GlRenderBackend::Create(context);
  if (!backend) {
    Log::Error("The OpenGL renderer could not start");
    return 1;
  }
  // Set now because the backend is moved into the render system below.
  backend->UploadBudgetOverride = 1000;  // every mesh in the first frame it is seen
  int status = 0;
  {
    // The block ends the stage and the engine while the content and the GL context, declared
    // outside it, still exist.
    Engine engine;
    RenderSystem& render = engine.AddSystem(std::make_unique<RenderSystem>(std::move(backend)));
    GalleryStage stage(engine, render, content);
    for (int id = 0; id < static_cast<int>(content.Planes.size()); ++id) {
      if (!stage.Load(id)) {
        status = 1;
        continue;
      }
      const Mesh& mesh = *stage.Look()->GetMesh();
      int drawCalls = 0;
      // Submeshes without indices are not counted: index counts of 300, 0 and 36 give 2 draw
      // calls.
      for (int s = 0; s < mesh.SubMeshCount(); ++s) drawCalls += mesh.GetSubMesh(s).IndexCount > 0;
      for (int view = 0; view < GalleryStage::ViewCount; ++view) {
        stage.Pose(view);
        stage.Render();
        char name[64];
        // Aircraft 7 from the side becomes aircraft_07_side.png.
        std::snprintf(name, sizeof name, "aircraft_%02d_%s.png", id, GalleryStage::ViewName(view));
        if (!render.Screenshot((folder / name).string())) status = 1;
      }
      std::printf("aircraft %d: triangles=%zu draw_calls=%d\n", id, mesh.TriangleCount(), drawCalls);
    }
    engine.Shutdown();
  }
  return status;
}

}  // namespace tv
