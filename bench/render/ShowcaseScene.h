/*
 * Builds an outdoor flight scene entirely from generated meshes and textures, and moves its
 * aircraft. BuildShowcase fills a Scene and returns handles to the parts a caller may need later;
 * Animate then takes those handles with the current time. Hills gives the terrain its heights and
 * Noise its colours. Two cameras share one viewpoint and divide the objects by layer, so an
 * object's layer decides which of them draws it. Ambient light and fog go into the static
 * RenderSettings, so they are not confined to the Scene passed in.
 */
#pragma once
// A scene shaped like the showcase: terrain patch with a flattened runway, a primitive aircraft
// drawn by an overlay camera, a sky dome blending two generated panoramas, fog, rain, two rows
// of runway light flares and a contrail.
#include <cmath>

#include "platform/core/Random.h"
#include "platform/render/FlareBatch.h"
#include "platform/render/LensFlare.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/TrailRenderer.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Layers.h"
#include "platform/scene/Scene.h"

namespace tv::bench {

// The raw pointers refer to objects the Scene created and are usable only while those exist; Sky
// is shared with the dome's renderer. Animate needs Aircraft to be set.
struct Showcase {
  Camera* World = nullptr;
  Camera* Planes = nullptr;
  GameObject* Aircraft = nullptr;
  std::shared_ptr<Material> Sky;
};

// Sums three sine layers of falling size, at most 91 m either way, then scales the result by the
// distance from the runway strip.
inline float Hills(float x, float z) {
  float h = 60.0f * std::sin(x * 0.004f) * std::cos(z * 0.003f) + 25.0f * std::sin(x * 0.013f + 1.0f) * std::sin(z * 0.011f) +
            6.0f * std::sin(x * 0.05f) * std::cos(z * 0.043f);
  // Flat strip for the runway (|x| < 40, |z| < 500), blending into the hills over 150 m.
  float dx = std::max(0.0f, std::fabs(x) - 40.0f), dz = std::max(0.0f, std::fabs(z) - 500.0f);
  // t is 0 on the strip and 1 from 150 m outwards. At x = 115, z = 0, dx is 75 and t is 0.5.
  float t = Mathf::Clamp01(std::sqrt(dx * dx + dz * dz) / 150.0f);
  // The smoothstep factor has no slope at either end, so the strip meets the hills without a
  // crease. On the strip the height is exactly 0; at t = 0.5 it is half of h + 30; beyond the
  // blend it is h + 30.
  return (h + 30.0f) * t * t * (3 - 2 * t);
}

// Each pixel takes one random value and uses it to blend a into b, so the colours stay on the line
// between the two. The seed and the fixed row order make the texture repeatable from run to run.
inline std::shared_ptr<Texture2D> Noise(int size, Color a, Color b, uint32_t seed) {
  Random rng(seed);
  auto t = std::make_shared<Texture2D>(size, size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) t->SetPixel(x, y, Color::Lerp(a, b, rng.Value()));
  t->Apply();
  return t;
}

// The order matters: the camera comes first because the aircraft camera and the rain are its
// children, the sky comes before the road that reuses its panorama, and the lamps come before the
// flare refresh.
inline Showcase BuildShowcase(Scene& scene) {
  Showcase s;
  int planesLayer = 8;
  Layers::SetName(planesLayer, "Planes");

  GameObject* camObj = scene.CreateObject("PrimaryCamera");
  camObj->SetTag("MainCamera");
  camObj->GetTransform().SetPosition({-50, 70, -760});
  camObj->GetTransform().SetEulerAngles({7, 12, 0});
  s.World = camObj->AddComponent<Camera>();
  s.World->FarClipPlane = 10000;
  s.World->NearClipPlane = 0.5f;
  s.World->ClearFlags = Camera::ClearMode::Skybox;
  // The two masks are complements: this camera skips layer 8 and the aircraft camera draws nothing
  // else, so no object is drawn by both.
  s.World->CullingMask = ~Layers::Mask(planesLayer);
  camObj->AddComponent<FlareBatch>();

  // A child with no offset of its own, so it follows the main camera's position and rotation.
  GameObject* planeCamObj = scene.CreateObject("PlaneCamera", &camObj->GetTransform());
  s.Planes = planeCamObj->AddComponent<Camera>();
  s.Planes->Depth = 1;
  // Keeps the colours already drawn but clears depth, so terrain in front of the aircraft does not
  // hide it.
  s.Planes->ClearFlags = Camera::ClearMode::DepthOnly;
  s.Planes->CullingMask = Layers::Mask(planesLayer);
  s.Planes->NearClipPlane = 0.1f;
  s.Planes->FarClipPlane = 2000;

  // Sky: a day panorama blending into a dusk one.
  s.Sky = std::make_shared<Material>(Shaders::Skybox);
  s.Sky->SetTexture("_MainTex", Texture2D::Generate(256, 128, [](float u, float v) {
                      float cloud = 0.5f + 0.5f * std::sin(u * 40.0f) * std::sin(v * 25.0f);
                      Color sky = Color::Lerp(Color(0.55f, 0.72f, 0.95f), Color(0.15f, 0.35f, 0.85f), v);
                      // Clouds appear only in the upper half, and cloud stays within 0 to 1, so at
                      // most a quarter of white is mixed in.
                      return Color::Lerp(sky, Color::White(), v > 0.5f ? cloud * 0.25f : 0.0f);
                    }));
  s.Sky->SetTexture("_NextTex", Texture2D::Generate(256, 128, [](float, float v) {
                      return Color::Lerp(Color(1.0f, 0.6f, 0.3f), Color(0.2f, 0.15f, 0.4f), v);
                    }));
  s.Sky->SetFloat("_Blending", 0.3f);
  s.Sky->SetFloat("_Lighting", 1.0f);
  scene.CreateObject("Sky")->AddComponent<MeshRenderer>(Mesh::CreateSkyDome(5000), s.Sky);

  // Terrain with its overlay slot filled.
  auto terrain = std::make_shared<Material>(Shaders::Terrain);
  terrain->SetTexture("_MainTex", Noise(128, Color(0.30f, 0.50f, 0.22f), Color(0.42f, 0.62f, 0.30f), 1));
  terrain->SetTextureScale("_MainTex", {40, 40});
  // The alpha runs from 0 to 0.6 along with the colour, so the overlay varies in strength from
  // pixel to pixel.
  terrain->SetTexture("_OverlayTex", Noise(64, Color(0.5f, 0.45f, 0.3f, 0.0f), Color(0.55f, 0.5f, 0.35f, 0.6f), 2));
  terrain->SetTextureScale("_OverlayTex", {8, 8});
  const int cells = 128;
  const float cell = 2100.0f / cells;
  auto hf = Mesh::CreateHeightfield(cells, cells, cell, [&](int ix, int iz) {
    // Moves the grid indices to coordinates centred on the origin. A cell is 16.40625 m, so index
    // 64 samples at exactly 0.
    return Hills(-1050.0f + ix * cell, -1050.0f + iz * cell);
  });
  scene.CreateObject("Terrain")->AddComponent<MeshRenderer>(hf, terrain);

  // Runway with the wet-road shader.
  auto road = std::make_shared<Material>(Shaders::Road);
  road->SetColor("_Color", Color(0.25f, 0.25f, 0.27f));
  road->SetTexture("_BakedReflectionProbe", s.Sky->GetTexture("_MainTex"));
  road->SetFloat("_ReflectionAmount", 0.2f);
  GameObject* runway = scene.CreateObject("Runway");
  // Lifted 5 cm because the strip below lies at height 0, and two surfaces at the same height
  // would flicker.
  runway->GetTransform().SetPosition({0, 0.05f, 0});
  runway->AddComponent<MeshRenderer>(Mesh::CreatePlane(45, 1000, 1, 20), road);

  // Runway lights: two rows of lamps, each a flare.
  for (int side = -1; side <= 1; side += 2)
    for (int i = 0; i < 20; ++i) {
      GameObject* lamp = scene.CreateObject("Lamp");
      // The rows stand at x = -25 and 25, just outside the 45 m runway, and run from z = -475 to
      // 475: 40 lamps in all.
      lamp->GetTransform().SetPosition({side * 25.0f, 0.5f, -475.0f + i * 50.0f});
      auto* f = lamp->AddComponent<LensFlare>();
      f->Tint = Color(1.0f, 0.556f, 0.0f);
      f->MaxDistance = 7000;
    }
  // Called after the loop so that the lamps' flares exist by then.
  camObj->GetComponent<FlareBatch>()->Refresh();

  // A primitive aircraft.
  auto white = std::make_shared<Material>(Shaders::Lit);
  white->SetColor("_Color", Color(0.92f, 0.92f, 0.95f));
  auto blue = std::make_shared<Material>(Shaders::Lit);
  blue->SetColor("_Color", Color(0.15f, 0.3f, 0.7f));
  s.Aircraft = scene.CreateObject("Aircraft");
  s.Aircraft->GetTransform().SetPosition({0, 40, -560});
  // Adds one mesh in the aircraft's local space. The SetLayer call is what hands the part to the
  // aircraft camera; without it the world camera would draw it.
  auto part = [&](const char* name, std::shared_ptr<Mesh> m, std::shared_ptr<Material> mat, Vector3 pos, Vector3 euler) {
    GameObject* p = scene.CreateObject(name, &s.Aircraft->GetTransform());
    p->GetTransform().SetLocalPosition(pos);
    p->GetTransform().SetLocalEulerAngles(euler);
    p->SetLayer(planesLayer);
    p->AddComponent<MeshRenderer>(std::move(m), std::move(mat));
  };
  // Turning 90 degrees about X swings the mesh's Y axis onto Z, the aircraft's length.
  part("Fuselage", Mesh::CreateCapsule(1.2f, 14), white, {0, 0, 0}, {90, 0, 0});
  part("Wings", Mesh::CreateBox({16, 0.3f, 2.5f}), blue, {0, -0.3f, 0.5f}, {});
  part("Tailplane", Mesh::CreateBox({6, 0.2f, 1.5f}), blue, {0, 0.3f, -6}, {});
  part("Fin", Mesh::CreateBox({0.25f, 3, 2}), blue, {0, 1.8f, -6}, {});
  part("Engine", Mesh::CreateCylinder(0.5f, 2.5f), white, {3.5f, -0.8f, 1}, {90, 0, 0});
  part("Engine", Mesh::CreateCylinder(0.5f, 2.5f), white, {-3.5f, -0.8f, 1}, {90, 0, 0});

  // Contrail behind the aircraft (drawn by the world camera).
  GameObject* trailObj = scene.CreateObject("Contrail", &s.Aircraft->GetTransform());
  // Starts at the rear edge of the fin, which is 2 deep and centred at -6. No layer is set here,
  // unlike in part, which leaves the trail to the world camera.
  trailObj->GetTransform().SetLocalPosition({0, 0, -7});
  auto* trail = trailObj->AddComponent<TrailRenderer>();
  auto trailMat = std::make_shared<Material>(Shaders::Trail);
  trailMat->SetColor("_Color", Color(1, 1, 1, 0.5f));
  trail->SetSharedMaterial(trailMat);
  trail->Time = 4;
  trail->StartWidth = 1.5f;
  trail->EndWidth = 4;

  // Rain around the camera.
  GameObject* rainObj = scene.CreateObject("Rain", &camObj->GetTransform());
  rainObj->GetTransform().SetLocalPosition({0, 15, 20});
  // Sets the world rotation rather than the local one, so the camera's own tilt does not slant the
  // rain.
  rainObj->GetTransform().SetEulerAngles({90, 0, 0});  // emit downwards
  auto* rain = rainObj->AddComponent<ParticleSystem>();
  auto rainMat = std::make_shared<Material>(Shaders::Particles);
  rainMat->SetColor("_Color", Color(0.8f, 0.85f, 1.0f, 0.5f));
  rain->SetSharedMaterial(rainMat);
  rain->Shape.Shape = ParticleSystem::ShapeModule::ShapeType::Box;
  rain->Shape.BoxSize = {60, 60, 1};
  rain->StartSpeed = 25;
  rain->StartLifetime = 1.2f;
  rain->StartSize = 0.15f;
  rain->StretchWithVelocity = 0.05f;
  rain->MaxParticles = 4000;
  // 600 drops a second living 1.2 s settle at about 720 alive, well below MaxParticles.
  rain->Emission.RateOverTime = 1000 * 0.6f;

  GameObject* sunObj = scene.CreateObject("Sun");
  sunObj->GetTransform().SetEulerAngles({40, -30, 0});
  sunObj->AddComponent<Light>()->Intensity = 1.0f;
  RenderSettings::AmbientLight = Color(0.35f, 0.37f, 0.42f);
  RenderSettings::Fog = true;
  RenderSettings::FogModeValue = RenderSettings::FogMode::ExponentialSquared;
  // With the usual exp(-(density * distance)^2), about 30% of an object's own colour is left at
  // 1000 m.
  RenderSettings::FogDensity = 0.0011f;
  RenderSettings::FogColor = Color(0.62f, 0.70f, 0.80f);
  return s;
}

// Flies the aircraft along a gentle climbing circle (called once per frame with the game time).
inline void Animate(Showcase& s, double t) {
  // The angle comes from the absolute time, with no state kept between calls, so any t can be
  // passed. One lap takes about 42 s.
  float a = static_cast<float>(t) * 0.15f;
  Vector3 centre{0, 90, -450};
  // At t = 0 this is (0, 90, -570). The height uses half the angle, so it repeats every two laps,
  // swinging between 80 and 100.
  Vector3 pos = centre + Vector3(std::sin(a) * 120.0f, std::sin(a * 0.5f) * 10.0f, -std::cos(a) * 120.0f);
  s.Aircraft->GetTransform().SetPosition(pos);
  s.Aircraft->GetTransform().SetEulerAngles({0, Mathf::Rad2Deg * a + 90.0f, -15});
}

}  // namespace tv::bench
