/*
 * Draws an icon of each aircraft that can be built, using an offscreen OpenGL context and a small
 * engine of its own. One scene holds a light, a camera and all the models, hidden at first. The
 * models are then shown one at a time, framed by their bounds, rendered, read back and averaged
 * down to icon size. The finished icons reach the caller's list only after the last one has
 * succeeded, so a failure leaves that list unchanged.
 */
#include "bake/atlas/AircraftIcons.h"

#include <algorithm>
#include <cmath>

#include "content/aircraft/AircraftBuilder.h"
#include "flight/FlightManager.h"
#include "platform/app/Screen.h"
#include "platform/core/Log.h"
#include "platform/loop/Engine.h"
#include "platform/physics/PhysicsMaterial.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Renderer.h"
#include "platform/render/gl/GlRenderBackend.h"
#include "platform/render/gl/OffscreenContext.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"

namespace tv {

namespace {
// The frame is therefore 512 by 320, and each icon pixel averages a block of four.
constexpr int kIconW = 256, kIconH = 160, kScale = 2;  // drawn at twice the size, then averaged

Bounds ModelBounds(GameObject& model) {
  Bounds b;
  bool any = false;
  for (Renderer* r : model.GetComponentsInChildren<Renderer>(false)) {
    const Bounds rb = r->WorldBounds();
    // The first renderer's box replaces the default one instead of growing it, so the default box
    // does not stretch the result.
    if (!any)
      b = rb;
    else
      b.Encapsulate(rb);
    any = true;
  }
  return b;
}

// The frame at kScale times the icon size into the icon, averaging each block; the background
// (alpha 0) stays clear.
Image Downsample(const Image& big) {
  Image out(kIconW, kIconH);
  for (int y = 0; y < kIconH; ++y)
    for (int x = 0; x < kIconW; ++x) {
      float acc[4] = {0, 0, 0, 0};
      for (int sy = 0; sy < kScale; ++sy)
        for (int sx = 0; sx < kScale; ++sx) {
          const uint8_t* p = big.At(x * kScale + sx, y * kScale + sy);
          const float a = p[3] / 255.0f;
          // Colours are weighted by alpha so that the clear background does not darken the edges.
          // One opaque pixel with red 200 among three clear ones gives red 200 with alpha 64, not
          // red 50.
          for (int k = 0; k < 3; ++k) acc[k] += p[k] * a;
          acc[3] += a;
        }
      uint8_t* o = out.At(x, y);
      // A block with no coverage has nothing to divide by and becomes black.
      for (int k = 0; k < 3; ++k) o[k] = static_cast<uint8_t>(acc[3] > 0 ? std::lround(acc[k] / acc[3]) : 0);
      o[3] = static_cast<uint8_t>(std::lround(acc[3] * 255.0f / (kScale * kScale)));
    }
  return out;
}

// Relies on the camera clearing to alpha 0: a picture with no alpha anywhere shows no aircraft.
bool Covers(const Image& icon) {
  for (int y = 0; y < icon.Height; ++y)
    for (int x = 0; x < icon.Width; ++x)
      if (icon.At(x, y)[3] > 0) return true;
  return false;
}

// Looks at the model from the front right and a little above, far enough to fit it.
void Frame(Camera& cam, const Bounds& b) {
  const Vector3 centre = b.Center;
  // Half the diagonal of the box, so the sphere of this radius encloses the model from any side.
  // The minimum of 1 keeps the distance above zero for empty bounds.
  const float radius = std::max(1.0f, b.Extents.Magnitude());
  const Vector3 dir = Vector3(0.8f, 0.34f, 0.5f).Normalized();  // front right: the nose points right
  // The division gives the distance at which the whole sphere fits the view, and 0.62 moves closer
  // than that. With a field of 30 degrees and a radius of 10, 38.6 becomes about 24, and the clip
  // planes below fall at 4 and 44.
  const float distance = radius / std::sin(cam.FieldOfView * 0.5f * 3.14159265f / 180.0f) * 0.62f;
  cam.GetTransform().SetPosition(centre + dir * distance);
  cam.GetTransform().LookAt(centre);
  cam.NearClipPlane = std::max(0.05f, distance - radius * 2);
  cam.FarClipPlane = distance + radius * 2;
}
}  // namespace

bool RenderAircraftIcons(const std::vector<PlaneInternalData>& planes, std::vector<PackInput>& out,
                         std::string& error) {
  auto context = OffscreenContext::Create(&error);
  if (!context) return false;
  auto backend = GlRenderBackend::Create(*context);
  if (!backend) {
    error = "the OpenGL renderer could not start";
    return false;
  }
  Screen::SetSize(kIconW * kScale, kIconH * kScale);
  Engine engine;
  engine.AddSystem(std::make_unique<PhysicsWorld>());
  RenderSystem& render = engine.AddSystem(std::make_unique<RenderSystem>(std::move(backend)));
  std::vector<GameObject*> models;
  Camera* cam = nullptr;
  engine.RegisterScene("icons", [&](Scene& s) {
    RenderSettings::AmbientLight = Color(0.55f, 0.6f, 0.7f);
    auto* sun = s.CreateObject("Sun")->AddComponent<Light>();
    sun->GetTransform().SetLocalEulerAngles({42, 130, 0});
    sun->Intensity = 1.1f;
    cam = s.CreateObject("Camera")->AddComponent<Camera>();
    // Alpha 0 here is what Downsample and Covers take as background.
    cam->BackgroundColor = Color(0, 0, 0, 0);
    cam->FieldOfView = 30;
    s.CreateObject("Managers")->AddComponent<FlightManager>();  // the aircraft's parts look for it
    auto wheels = std::make_shared<PhysicsMaterial>("Wheels", 0.0f);
    for (size_t id = 0; id < planes.size(); ++id) {
      GameObject* m = AircraftBuilder::CanBuild(static_cast<int>(id))
                          ? AircraftBuilder::Build(s, static_cast<int>(id), planes[id], wheels)
                          : nullptr;
      if (m) m->SetActive(false);
      // Null entries are kept so that an index into this list is still the aircraft's id.
      models.push_back(m);
    }
  });
  engine.LoadScene("icons");
  engine.RunFrame(1.0 / 60);
  // Appended only when every icon shows its aircraft: a half set or an empty picture would
  // leave the caller's silhouettes out or doubled.
  std::vector<PackInput> icons;
  for (size_t id = 0; id < planes.size(); ++id) {
    GameObject* m = models[id];
    if (!m) continue;
    // The others are switched off so that they stay out of this picture.
    for (GameObject* other : models)
      if (other) other->SetActive(other == m);
    Frame(*cam, ModelBounds(*m));
    engine.RunFrame(1.0 / 60);
    Image frame;
    // The width test catches a frame of another size, which Downsample would read with the wrong
    // block positions.
    if (!render.ReadFrame(frame) || frame.Width != kIconW * kScale) {
      error = "aircraft " + std::to_string(id) + " could not be read back";
      return false;
    }
    Image icon = Downsample(frame);
    if (!Covers(icon)) {
      error = "aircraft " + std::to_string(id) + " drew nothing";
      engine.Shutdown();
      RenderSettings::Reset();
      return false;
    }
    icons.push_back({.Name = planes[id].IconSpriteName, .Pixels = std::move(icon), .Trim = false});
  }
  engine.Shutdown();
  // The ambient light set for the icons is shared state, so it is reset before returning to the
  // caller.
  RenderSettings::Reset();
  for (PackInput& icon : icons) out.push_back(std::move(icon));
  return true;
}

}  // namespace tv
