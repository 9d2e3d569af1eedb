/*
 * Builds a demonstration scene in code, generating its meshes, sky pictures and engine hum instead
 * of loading them. BuildShowcase runs one builder per topic and hands two things between them: the
 * camera object, which carries the sky dome and the rain, and the flare batch on it, which is
 * refreshed once the runway lamps exist. The atmosphere must be set before the camera is built,
 * because the camera clears to the fog colour. Afterwards three small components move the scene
 * each frame: one orbits the camera, one flies the second aircraft and one bends the pitch of the
 * hum.
 */
#include "app/Showcase.h"

#include <cmath>

#include "platform/app/Screen.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Random.h"
#include "platform/input/Input.h"
#include "platform/loop/Time.h"
#include "platform/render/Camera.h"
#include "platform/render/FlareBatch.h"
#include "platform/render/LensFlare.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Texture2D.h"
#include "platform/render/TrailRenderer.h"
#include "platform/scene/Scene.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Panel.h"
#include "platform/widgets/ProgressBar.h"
#include "platform/widgets/Sprite.h"
#include "platform/widgets/TweenPosition.h"
#include "platform/widgets/UiRoot.h"
#include "platform/widgets/WidgetDefs.h"

namespace tv {

namespace {
// Half sizes: the runway box is 80 wide and 1800 long, and the flattened strip, the lamps and the
// road are all derived from these two.
constexpr float kRunwayHalfWidth = 40;
constexpr float kRunwayHalfLength = 900;

// Rolling hills that flatten onto the runway strip along z.
float TerrainHeight(float x, float z) {
  // Broad hills of height 60 plus a finer diagonal ripple of 25, and a slope at the sides that
  // starts at |x| = 0.35 * 1500 = 525 and reaches 126 at the patch edge, |x| = 2100.
  float h = 60 * std::sin(x * 0.004f) * std::cos(z * 0.003f) + 25 * std::sin(x * 0.013f + z * 0.011f) +
            120 * std::fmax(0.0f, std::fabs(x) / 1500.0f - 0.35f);
  // 1 on the runway and 0 out in the hills. The larger limit comes first, so the value grows
  // toward the centre: across, it goes from 0 at |x| = 160 through 0.5 at 110 to 1 at 60; along,
  // from 0 at |z| = 1260 to 1 at 900. The product flattens only where both are above 0.
  float strip = Mathf::InverseLerp(kRunwayHalfWidth * 4, kRunwayHalfWidth * 1.5f, std::fabs(x)) *
                Mathf::InverseLerp(kRunwayHalfLength * 1.4f, kRunwayHalfLength, std::fabs(z));
  return Mathf::Lerp(h, 0.0f, strip);
}

// Bends a flat grid into the terrain. With size 4200 and 140 cells a cell is 30 units wide, so the
// 100 unit ramp beside the runway spans about three cells; much larger cells would cut into the
// strip.
std::shared_ptr<Mesh> TerrainPatch(float size, int cells) {
  auto mesh = Mesh::CreatePlane(size, size, cells, cells);
  for (auto& v : mesh->Vertices) v.y = TerrainHeight(v.x, v.z);
  mesh->Colors.clear();
  for (auto& v : mesh->Vertices) {
    // Green at height 0 and below, shading to grey brown at 160; a height of 80 gets the even mix.
    float t = Mathf::InverseLerp(0, 160, v.y);
    mesh->Colors.push_back(Color::Lerp(Color(0.30f, 0.52f, 0.22f), Color(0.55f, 0.50f, 0.42f), t));
  }
  // The plane's own normals and bounds belong to the flat grid, so both are worked out again after
  // the vertices have moved, and before Apply.
  mesh->RecalculateNormals();
  mesh->RecalculateBounds();
  mesh->Apply();
  return mesh;
}

// An equirectangular panorama: a vertical gradient with soft cloud bands.
std::shared_ptr<Texture2D> Panorama(Color zenith, Color horizon, Color cloud, uint32_t seed) {
  Image img(256, 128);
  Random r(seed);
  float phase[4];
  // The phases come from the seed alone, so a seed gives the same clouds on each run.
  for (float& p : phase) p = r.Range(0.0f, 6.28f);
  for (int y = 0; y < img.Height; ++y)
    for (int x = 0; x < img.Width; ++x) {
      float v = static_cast<float>(y) / (img.Height - 1);  // 0 top
      // The angle divides by the width, not the width less one: column 256 would be column 0
      // again, so the picture closes on itself without a doubled column.
      float u = static_cast<float>(x) / img.Width * 6.2831853f;
      // The exponent holds the zenith colour longer: at v = 0.25 the mix is 0.5^1.6, about 0.33,
      // and it reaches the full horizon colour at v = 0.5. Below that the next line replaces the
      // colour with a horizon that darkens to 80 percent at the bottom.
      Color c = Color::Lerp(zenith, horizon, std::pow(v * 2.0f, 1.6f));
      if (v > 0.5f) c = Color::Lerp(horizon, horizon * 0.8f, (v - 0.5f) * 2);
      // The whole factors 3 and 7 make the waves meet at the left and right edges; a fraction
      // would show a seam. The v term slants the bands, and the result lies between 0 and 1.
      float band = std::sin(u * 3 + phase[0] + v * 9) * std::sin(u * 7 + phase[1]) * 0.5f + 0.5f;
      // Clouds begin at a band value of 0.55 and are full from about 0.88; 0.7 gives 0.45. They
      // fade in from v = 0.1 to 0.42 and out from 0.44 to 0.5, so none reach below the horizon.
      float clouds =
          Mathf::Clamp01((band - 0.55f) * 3) * Mathf::InverseLerp(0.1f, 0.42f, v) * Mathf::InverseLerp(0.5f, 0.44f, v);
      c = Color::Lerp(c, cloud, clouds * 0.8f);
      uint8_t* px = img.At(x, y);
      // Clamped before the cast, because converting a float outside the range of uint8_t is
      // undefined.
      px[0] = static_cast<uint8_t>(Mathf::Clamp01(c.r) * 255);
      px[1] = static_cast<uint8_t>(Mathf::Clamp01(c.g) * 255);
      px[2] = static_cast<uint8_t>(Mathf::Clamp01(c.b) * 255);
      px[3] = 255;
    }
  return std::make_shared<Texture2D>(std::move(img));
}

// Position and angles are relative to the parent. The material is shared, not copied, so a later
// change to it shows on all parts that were given the same one.
GameObject* Part(Scene& s, Transform* parent, const char* name, std::shared_ptr<Mesh> mesh,
                 std::shared_ptr<Material> mat, Vector3 pos, Vector3 euler = {}) {
  GameObject* o = s.CreateObject(name, parent);
  o->GetTransform().SetLocalPosition(pos);
  o->GetTransform().SetLocalEulerAngles(euler);
  auto* r = o->AddComponent<MeshRenderer>();
  r->SetMesh(std::move(mesh));
  r->SetSharedMaterial(std::move(mat));
  return o;
}

std::shared_ptr<Material> Lit(Color c) {
  auto m = std::make_shared<Material>(Shaders::Lit);
  m->SetMainColor(c);
  return m;
}

// The nose points along +z, with the propeller at 8.1 and the tail at -7. The root lies at ground
// level under the wheels, so placing it at the height of a surface stands the aircraft on it. The
// body is turned 90 degrees about x to lie along z, the wheels about z so that their axles run
// across, and the wings are rolled 4 degrees in opposite senses, which lifts both tips.
GameObject* PrimitiveAircraft(Scene& s, Transform* parent, Color body, Color accent) {
  GameObject* root = s.CreateObject("Showcase Aircraft", parent);
  Transform* t = &root->GetTransform();
  auto bodyMat = Lit(body), accentMat = Lit(accent), dark = Lit(Color(0.15f, 0.15f, 0.17f));
  Part(s, t, "BodyMiddle", Mesh::CreateCapsule(1.6f, 16), bodyMat, {0, 2.6f, 0}, {90, 0, 0});
  Part(s, t, "WingLeft", Mesh::CreateBox({9, 0.35f, 2.6f}), bodyMat, {-5, 2.4f, 0.5f}, {0, 0, -4});
  Part(s, t, "WingRight", Mesh::CreateBox({9, 0.35f, 2.6f}), bodyMat, {5, 2.4f, 0.5f}, {0, 0, 4});
  Part(s, t, "Tail", Mesh::CreateBox({5, 0.25f, 1.6f}), accentMat, {0, 3.0f, -7}, {});
  Part(s, t, "Fin", Mesh::CreateBox({0.25f, 2.6f, 2.0f}), accentMat, {0, 4.4f, -7}, {});
  Part(s, t, "Cockpit", Mesh::CreateSphere(1.2f), dark, {0, 3.4f, 4.2f}, {});
  Part(s, t, "Propeller", Mesh::CreateBox({4.2f, 0.3f, 0.1f}), dark, {0, 2.6f, 8.1f}, {});
  Part(s, t, "Front_Wheel", Mesh::CreateCylinder(0.5f, 0.4f), dark, {0, 0.5f, 5}, {0, 0, 90});
  Part(s, t, "Left_Wheel", Mesh::CreateCylinder(0.6f, 0.5f), dark, {-2, 0.6f, -0.5f}, {0, 0, 90});
  Part(s, t, "Right_Wheel", Mesh::CreateCylinder(0.6f, 0.5f), dark, {2, 0.6f, -0.5f}, {0, 0, 90});
  return root;
}

// Orbits the runway slowly and lets the mouse (or arrow keys through the axes) steer the view.
class ShowcaseCameraHandler : public Component {
 public:
  float Angle = 160, Height = 40, Distance = 300;
  Vector3 Focus{0, 30, -120};
  void OnFrame() override {
    // Arrow keys, WASD or the stick swing the view around and up and down; it drifts otherwise.
    float dt = Time::UnscaledDeltaTime();
    // Degrees: 4 a second when idle, one round in 90 seconds, and between -56 and 64 a second with
    // the axis fully over. Unscaled time keeps the view moving when the game clock is slowed or
    // stopped.
    Angle += dt * (4 + 60 * Input::GetAxis("Horizontal"));
    // Measured from Focus, not from the ground: with Focus at y = 30 the lowest camera height is
    // 35. A positive axis lowers the camera.
    Height = Mathf::Clamp(Height - dt * 40 * Input::GetAxis("Vertical"), 5.0f, 400.0f);
    Distance = Mathf::Clamp(Distance - Input::MouseScrollDelta() * 8, 30.0f, 600.0f);
    float a = Angle * Mathf::Deg2Rad;
    // Distance is the radius on the ground plane, so raising Height moves the camera further from
    // Focus instead of tilting a fixed arm. Angle 0 is the +z side.
    Vector3 p = Focus + Vector3{std::sin(a) * Distance, Height, std::cos(a) * Distance};
    GetTransform().SetPosition(p);
    GetTransform().LookAt(Focus);
  }
};

// Flies a circle overhead, trailing a contrail.
class CirclingHandler : public Component {
 public:
  float Radius = 320, Speed = 0.22f, Altitude = 170, Phase = 2.2f;
  void OnFrame() override {
    // Phase is in radians: at 0.22 a second a round takes about 28.6 seconds. It uses scaled time,
    // so it follows the game clock, unlike the camera.
    Phase += Time::DeltaTime() * Speed;
    // The circle is centred on z = -150, above the parked aircraft.
    Vector3 p{std::cos(Phase) * Radius, Altitude, std::sin(Phase) * Radius - 150};
    // The derivative of the position by Phase without the radius: a unit vector along the path.
    // Changing the circle's formula means changing this too.
    Vector3 ahead{-std::sin(Phase), 0, std::cos(Phase)};
    GetTransform().SetPosition(p);
    GetTransform().SetRotation(Quaternion::LookRotation(ahead) * Quaternion::Euler(0, 0, -25));
  }
};

// The engine sound's pitch follows the mouse across the window.
class EngineSoundHandler : public Component {
 public:
  void OnFrame() override {
    // A width of 0 is replaced by 1 to avoid dividing by zero. The left edge gives pitch 0.6, the
    // middle 1.3 and the right edge 2.0.
    float x = Input::MousePosition().x / static_cast<float>(Screen::Width() > 0 ? Screen::Width() : 1);
    if (auto* src = GetComponent<AudioSource>()) src->SetPitch(Mathf::Lerp(0.6f, 2.0f, x));
  }
};
}  // namespace

namespace {

void SetAtmosphere() {
  RenderSettings::Fog = true;
  RenderSettings::FogColor = Color(0.70f, 0.78f, 0.86f);
  RenderSettings::FogModeValue = RenderSettings::FogMode::Linear;
  // Fog is absent up to 600, half way at 1900 and complete at 3200.
  RenderSettings::FogStartDistance = 600;
  RenderSettings::FogEndDistance = 3200;
  RenderSettings::AmbientLight = Color(0.42f, 0.45f, 0.52f);
}

GameObject* BuildCameraAndSun(Scene& scene) {
  GameObject* cameraObj = scene.CreateObject("Main Camera");
  auto* cam = cameraObj->AddComponent<Camera>();
  cam->NearClipPlane = 0.5f;
  // Must stay beyond the 5000 given to the sky dome, or the dome would be cut off.
  cam->FarClipPlane = 6000;
  cam->ClearFlags = Camera::ClearMode::SolidColor;
  // Whatever fades fully into the fog merges with the background, as both have the same colour.
  cam->BackgroundColor = RenderSettings::FogColor;
  cameraObj->AddComponent<ShowcaseCameraHandler>();
  GameObject* sun = scene.CreateObject("Sun");
  sun->GetTransform().SetEulerAngles({42, 130, 0});
  sun->AddComponent<Light>()->Intensity = 1.1f;
  return cameraObj;
}

// Sky dome blending a morning and a midday panorama.
void BuildSky(Scene& scene, GameObject& camera) {
  // As a child of the camera the dome moves with it, so the viewer never gets nearer to its edge.
  GameObject* sky = scene.CreateObject("Sky Dome", &camera.GetTransform());
  auto skyMat = std::make_shared<Material>(Shaders::Skybox);
  skyMat->SetTexture("_MainTex", Panorama(Color(0.25f, 0.42f, 0.72f), Color(0.95f, 0.75f, 0.55f), Color::White(), 7));
  skyMat->SetTexture("_NextTex", Panorama(Color(0.18f, 0.40f, 0.80f), Color(0.72f, 0.82f, 0.92f), Color::White(), 11));
  skyMat->SetFloat("_Blending", 0.55f);
  skyMat->SetFloat("_Lighting", 1.0f);
  auto* skyR = sky->AddComponent<MeshRenderer>();
  skyR->SetMesh(Mesh::CreateSkyDome(5000));
  skyR->SetSharedMaterial(skyMat);
}

// Terrain with its runway, centre line and edge lights (as flares, refreshed once placed).
void BuildAirfield(Scene& scene, FlareBatch& flares) {
  auto terrainMat = std::make_shared<Material>(Shaders::Terrain);
  terrainMat->SetMainColor(Color::White());
  Part(scene, nullptr, "Terrain Patch", TerrainPatch(4200, 140), terrainMat, {0, 0, 0});
  auto road = std::make_shared<Material>(Shaders::Road);
  road->SetMainColor(Color(0.12f, 0.12f, 0.13f));
  road->SetFloat("_ReflectionAmount", 0.1f);
  // A box 0.4 high centred at 0.2 rests on the flattened ground at 0 and has its surface at 0.4.
  Part(scene, nullptr, "Runway", Mesh::CreateBox({kRunwayHalfWidth * 2, 0.4f, kRunwayHalfLength * 2}), road,
       {0, 0.2f, 0});
  auto stripe = Lit(Color(0.95f, 0.95f, 0.9f));
  // Seventeen stripes from z = -800 to 800. Their tops are at 0.445, a little above the runway's
  // 0.4, so the two surfaces do not flicker into each other.
  for (int i = -8; i <= 8; ++i)
    Part(scene, nullptr, "Centre Line", Mesh::CreateBox({1.2f, 0.45f, 30}), stripe, {0, 0.22f, i * 100.0f});
  // The step of 2 visits only -1 and 1, the two edges. Each gets 19 lamps from z = -855 to 855, 3
  // units outside the runway.
  for (int side = -1; side <= 1; side += 2)
    for (int i = -9; i <= 9; ++i) {
      GameObject* lamp = scene.CreateObject("Runway Light");
      lamp->GetTransform().SetPosition({side * (kRunwayHalfWidth + 3), 1.2f, i * 95.0f});
      auto* f = lamp->AddComponent<LensFlare>();
      // The last three lamps at the +z end, at 665, 760 and 855, are red; the others are amber.
      f->Tint = i > 6 ? Color(1, 0.25f, 0.2f) : Color(1, 0.62f, 0.2f);
      f->MaxDistance = 7000;
      f->Size = 0.05f;
    }
  flares.Refresh();
}

// One aircraft parked on the runway, one circling with a contrail.
void BuildAircraft(Scene& scene) {
  // The height 0.4 is the top of the runway box, so the wheels stand on it.
  PrimitiveAircraft(scene, nullptr, Color(0.92f, 0.93f, 0.95f), Color(0.85f, 0.2f, 0.15f))
      ->GetTransform()
      .SetPositionAndRotation({0, 0.4f, -150}, Quaternion::Euler(0, 10, 0));
  GameObject* flyer = PrimitiveAircraft(scene, nullptr, Color(0.8f, 0.82f, 0.9f), Color(0.2f, 0.35f, 0.8f));
  flyer->AddComponent<CirclingHandler>();
  auto* trail = scene.CreateObject("Contrail", &flyer->GetTransform())->AddComponent<TrailRenderer>();
  // The flyer covers 320 * 0.22, about 70 units a second, so 8 seconds leave a trail of roughly
  // 563 units, a bit over a quarter of the circle.
  trail->Time = 8;
  trail->StartWidth = 6;
  trail->EndWidth = 1.5f;
  trail->StartColor = Color(1, 1, 1, 0.7f);
  trail->SetSharedMaterial(std::make_shared<Material>(Shaders::Trail));
}

// Rain around the camera and a looping engine sound.
void BuildRainAndSound(Scene& scene, GameObject& camera) {
  GameObject* rainObj = scene.CreateObject("Rain", &camera.GetTransform());
  rainObj->GetTransform().SetLocalPosition({0, 40, 0});
  // Turns the emitter's z axis downwards. Drops start 40 above the camera and travel 45 * 1.6 = 72
  // units, so they end about 32 below it.
  rainObj->GetTransform().SetLocalEulerAngles({90, 0, 0});
  auto* rain = rainObj->AddComponent<ParticleSystem>();
  rain->Shape.Shape = ParticleSystem::ShapeModule::ShapeType::Box;
  rain->Shape.BoxSize = {160, 160, 1};
  rain->StartSpeed = 45;
  rain->StartLifetime = 1.6f;
  rain->StartSize = 0.25f;
  rain->StretchWithVelocity = 0.05f;
  rain->StartColor = Color(0.75f, 0.8f, 0.9f, 0.55f);
  rain->Emission.RateOverTime = 900;
  // 900 drops a second living 1.6 seconds make about 1440 at a time, under this limit; raising the
  // rate or the lifetime may call for more.
  rain->MaxParticles = 2000;
  rain->SetSharedMaterial(std::make_shared<Material>(Shaders::Particles));
  rain->Play();

  GameObject* soundObj = scene.CreateObject("Engine Sound");
  auto* src = soundObj->AddComponent<AudioSource>();
  src->SetClip(AudioClip::SynthesizeEngineHum("engine", 90, 2, 0.35f));
  src->SetLoop(true);
  src->SetOutputGroup(AudioMixer::Group::Effects);
  src->Play();
  // It must sit on the same object as the source, because it looks the source up there each frame.
  soundObj->AddComponent<EngineSoundHandler>();
}

// The overlay: mark-up text in a panel, a half-full bar and a star sliding in.
void BuildOverlay(Scene& scene) {
  // Depths rise from the panel (1) over the bar (2) to the label and the fill (3) and the star
  // (4). Label and fill can share a depth because they do not overlap.
  GameObject* uiObj = scene.CreateObject("UI Root");
  uiObj->AddComponent<UiRoot>();
  Sprite* panel = AddSprite(scene, &uiObj->GetTransform(),
                            {.name = "Panel",
                             .sprite = "button",
                             .pos = {-420, 250},
                             .size = {380, 150},
                             .depth = 1,
                             .color = Color(0.05f, 0.08f, 0.12f, 0.7f)});
  AddLabel(scene, &panel->GetTransform(),
           {.name = "Loading Label",
            .text = "[c][FF3333]加载中..[-][/c] (50%) :star:",
            .size = 34,
            .pos = {0, 30},
            .depth = 3,
            .width = 360,
            .height = 50});
  Sprite* bar = AddSprite(scene, &panel->GetTransform(),
                          {.name = "Progress",
                           .sprite = "white",
                           .pos = {0, -30},
                           .size = {320, 22},
                           .depth = 2,
                           .color = Color(0.2f, 0.2f, 0.25f, 0.9f)});
  Sprite* fill = AddSprite(scene, &bar->GetTransform(),
                           {.name = "Fill",
                            .sprite = "white",
                            .size = {320, 22},
                            .depth = 3,
                            .color = Color(0.3f, 0.8f, 0.35f, 1),
                            .type = Sprite::Type::Filled});
  auto* progress = bar->GetGameObject().AddComponent<ProgressBar>();
  // The bar needs its foreground before the value is set, so that the value has a sprite to act
  // on.
  progress->Foreground = fill;
  progress->SetValue(0.5f);

  Sprite* star =
      AddSprite(scene, &uiObj->GetTransform(),
                {.name = "Star", .sprite = "star", .size = {64, 64}, .depth = 4, .color = Color(1, 0.85f, 0.2f)});
  auto* slide = star->GetGameObject().AddComponent<TweenPosition>();
  // The star travels 140 units to the left and slows down toward the end.
  slide->From = {700, 250, 0};
  slide->To = {560, 250, 0};
  slide->Duration = 1.2f;
  slide->EaseMethod = Tweener::Method::EaseOut;
  slide->PlayForward();
}

}  // namespace

void BuildShowcase(Scene& scene) {
  SetAtmosphere();
  GameObject* camera = BuildCameraAndSun(scene);
  auto* flares = camera->AddComponent<FlareBatch>();
  BuildSky(scene, *camera);
  BuildAirfield(scene, *flares);
  BuildAircraft(scene);
  BuildRainAndSound(scene, *camera);
  BuildOverlay(scene);
}

}  // namespace tv
