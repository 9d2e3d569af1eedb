#include "content/scene/SkyScene.h"

#include <algorithm>
#include <memory>
#include <string>

#include "content/scene/SceneContext.h"
#include "content/sky/SkyPanorama.h"
#include "missions/LevelManager.h"
#include "platform/core/Log.h"
#include "platform/loop/Engine.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/render/FlareBatch.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Texture2D.h"
#include "platform/scene/Layers.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"
#include "shell/GameManager.h"
#include "world/SceneHelpers.h"
#include "world/SetCameraRenderDistances.h"
#include "world/SetCullRanges.h"
#include "world/SetRenderQueue.h"
#include "world/SkyboxManager.h"
#include "world/SkyboxRotationCopy.h"

namespace tv {

void BuildAirportLamps(GameSceneContext& ctx);
void BuildWindscreenWipers(GameSceneContext& ctx);

namespace {
int EnsureLayer(int preferred, const char* name) {
  const int found = Layers::NameToLayer(name);
  if (found >= 0) return found;
  Layers::SetName(preferred, name);
  return preferred;
}

// What the fog does in full rain: it closes in and greys.
constexpr float kClearFogEnd = 40000, kRainFogEnd = 14000;
const Color kRainGrey(0.5f, 0.53f, 0.57f);
const Color kRainSky(0.45f, 0.47f, 0.52f);

// A particle system that follows the camera: rain from above, the lightning's glow ahead.
struct WeatherEmitterDef {
  const char* name = "";
  Vector3 offset{};  // from the camera: up, right, forward
  const char* shader = Shaders::Particles;
  Color color{};
  ParticleSystem::ShapeModule shape{};
  float speed = 0, lifetime = 1, size = 1, stretch = 0;
  int maxParticles = 1000;
  bool playOnAwake = true;
};

ParticleSystem* AddWeatherEmitter(Scene& scene, GameObject& camera, const WeatherEmitterDef& def) {
  GameObject* o = scene.CreateObject(def.name);
  auto* follow = o->AddComponent<ShadowFollow>();  // points its particles straight down
  follow->FollowTransform = &camera;
  follow->Offset = def.offset;
  auto* p = o->AddComponent<ParticleSystem>();
  p->Shape = def.shape;
  p->StartSpeed = def.speed;
  p->StartLifetime = def.lifetime;
  p->StartSize = def.size;
  p->StartColor = def.color;
  p->StretchWithVelocity = def.stretch;
  p->MaxParticles = def.maxParticles;
  p->PlayOnAwake = def.playOnAwake;
  p->Emission.Enabled = false;  // the weather switches it on
  p->SetSharedMaterial(std::make_shared<Material>(def.shader));
  return p;
}

// Rain, its splashes and the lightning's glow, all around the camera.
// Drops leaping off the ground in a box about the camera, on while it rains.
GameObject* AddRainSplashes(Scene& scene, GameObject& camera, SkyboxManager& sky, uint32_t groundMask, const char* name,
                            float box) {
  using Shape = ParticleSystem::ShapeModule::ShapeType;
  GameObject* splashObj = scene.CreateObject(name);
  splashObj->GetTransform().SetEulerAngles({-90, 0, 0});  // they leap up off the ground
  auto* splash = splashObj->AddComponent<ParticleSystem>();
  splash->Shape = {.Shape = Shape::Box, .BoxSize = {box, box, 0.1f}};
  splash->StartSpeed = 2.5f;
  splash->StartLifetime = 0.3f;
  splash->StartSize = 0.7f;
  splash->GravityModifier = 0.6f;
  splash->StartColor = Color(0.85f, 0.9f, 1, 0.5f);
  splash->Emission.Enabled = false;
  splash->SetSharedMaterial(std::make_shared<Material>(Shaders::Particles));
  auto* hug = splashObj->AddComponent<SplashFollow>();
  hug->Eye = &camera.GetTransform();
  hug->GroundMask = groundMask;
  sky.RainSplashControllers.emplace_back(splash);
  return splashObj;
}

void BuildWeather(Scene& scene, GameObject& camera, SkyboxManager& sky, uint32_t groundMask) {
  using Shape = ParticleSystem::ShapeModule::ShapeType;
  ParticleSystem* rain = AddWeatherEmitter(scene, camera,
                                           {.name = "Rain",
                                            .offset = {0, 35, 70},
                                            .color = Color(0.75f, 0.8f, 0.9f, 0.5f),
                                            .shape = {.Shape = Shape::Box, .BoxSize = {180, 180, 1}},
                                            .speed = 70,
                                            .lifetime = 1.2f,
                                            .size = 0.45f,
                                            .stretch = 0.07f,
                                            .maxParticles = 2500});
  // Rain draws after the other see-through things, so streaks stay in front of smoke and water.
  auto* queue = rain->GetGameObject().AddComponent<SetRenderQueue>();
  queue->RenderQueue = 3100;
  queue->OnValidate();
  sky.RainWorld = rain;

  AddRainSplashes(scene, camera, sky, groundMask, "Rain Splashes", 160);

  sky.Lightning = AddWeatherEmitter(scene, camera,
                                    {.name = "Lightning",
                                     .offset = {0, 900, 3200},
                                     .shader = Shaders::ParticlesAdditive,
                                     .color = Color(0.78f, 0.84f, 1, 0.2f),
                                     .shape = {.Shape = Shape::Sphere, .Radius = 1600},
                                     .lifetime = 0.3f,
                                     .size = 1800,
                                     .maxParticles = 120,
                                     .playOnAwake = false});
  // Many glows at once while a strike lasts: the clouds light up, not a spark.
  sky.Lightning->Emission.RateOverTime = 250;
}

// The sun the world was lit with, and a fill opposite it that carries the ambient light.
void BuildLights(Scene& scene, SkyboxManager& sky, GameObject& dome) {
  GameObject* sunObj = scene.Find("Sun");
  Light* sun = sunObj ? sunObj->GetComponent<Light>() : nullptr;
  if (!sun) Log::Error("The world has no \"Sun\" light; the sky lights nothing but itself");
  GameObject* fillObj = scene.CreateObject("Fill Light");
  const Vector3 sunAngles = sunObj ? sunObj->GetTransform().EulerAngles() : Vector3(48, 35, 0);
  fillObj->GetTransform().SetEulerAngles({30, sunAngles.y + 180, 0});
  auto* fill = fillObj->AddComponent<Light>();
  fill->Intensity = 0.3f;  // always under the sun's, which stays the scene's key light
  fill->LightColor = Color(0.75f, 0.82f, 1);
  sky.RealtimeLights = {{.LightObj = sun}, {.LightObj = fill}};
  auto* haze = dome.AddComponent<SkyHaze>();
  haze->Fill = fill;
  haze->Ambient = RenderSettings::AmbientLight;
}

// The dome on the "Sky" layer with the sky manager, and the camera at its centre that draws it
// under the world camera.
SkyboxManager* BuildDome(Scene& scene, Camera& primary) {
  const int sky = SkyLayer();
  GameObject* dome = scene.CreateObject("Sky Dome");
  dome->SetLayer(sky);
  auto* r = dome->AddComponent<MeshRenderer>();
  r->SetMesh(Mesh::CreateSkyDome(1000, 48, 24));
  // The menu sky is the dome's picture until the sky manager changes it.
  auto look = std::make_shared<Material>(Shaders::Skybox);
  look->SetTexture("_MainTex", Texture2D::Load(SkyboxManager::TextureResource(SkyboxManager::Textures::MenuSky)));
  r->SetSharedMaterial(look);
  auto* body = dome->AddComponent<Rigidbody>();
  body->SetIsKinematic(true);
  body->SetUseGravity(false);
  auto* manager = dome->AddComponent<SkyboxManager>();
  manager->RotationSpeed = 0.15f;

  GameObject* camObj = scene.CreateObject("Sky Camera");
  auto* cam = camObj->AddComponent<Camera>();
  cam->Depth = primary.Depth - 1;
  cam->CullingMask = Layers::Mask(sky);
  cam->NearClipPlane = 1;
  cam->FarClipPlane = 5000;
  cam->FieldOfView = primary.FieldOfView;
  cam->ClearFlags = Camera::ClearMode::SolidColor;
  cam->BackgroundColor = Color(0.05f, 0.06f, 0.1f);
  camObj->AddComponent<SkyboxRotationCopy>()->PrimaryGameCamera = &primary;
  primary.CullingMask &= ~Layers::Mask(sky);
  primary.ClearFlags = Camera::ClearMode::DepthOnly;
  return manager;
}

// Small things end at 2000 on the world camera; the aircraft's own camera keeps its own table.
void SetDrawDistances(GameManager& gm) {
  Camera* primary = gm.PrimaryCamera.Get();
  auto* cull = primary->GetGameObject().AddComponent<SetCullRanges>();
  cull->SelfCamera = primary;
  if (Camera* planes = gm.PlaneCamera.Get()) {
    auto* distances = planes->GetGameObject().AddComponent<SetCameraRenderDistances>();
    distances->LayerMaskData = {{.LayerID = Layers::NameToLayer("Planes"), .ViewDistance = 3000}};
  }
}
}  // namespace

int SkyLayer() { return EnsureLayer(12, "Sky"); }
int LampsLayer() { return EnsureLayer(13, "Lamps"); }

void BuildSkyAndLights(GameSceneContext& ctx) {
  Scene& scene = ctx.TheScene;
  GameManager* gm = ctx.Managers->GetComponent<GameManager>();
  Camera* primary = gm ? gm->PrimaryCamera.Get() : nullptr;
  TV_ERR_FAIL_COND_MSG(!primary, "The sky needs the game manager's PrimaryCamera");
  SkyboxManager* sky = BuildDome(scene, *primary);
  sky->RoadAtlas = Engine::Current().GetResources().LoadAsset<Material>("RoadAtlas");
  if (!sky->RoadAtlas) Log::Warning("No \"RoadAtlas\" material is registered: the roads never get wet");
  const uint32_t ground = Layers::GetMask({"Terrain", "Water", "Buildings"});
  BuildWeather(scene, primary->GetGameObject(), *sky, ground);
  // At High a second, closer ring of splashes thickens the rain on the ground around the camera.
  gm->HighQualityOnly.emplace_back(
      AddRainSplashes(scene, primary->GetGameObject(), *sky, ground, "Rain Splashes (near)", 60));
  BuildLights(scene, *sky, sky->GetGameObject());
  auto* flares = primary->GetGameObject().AddComponent<FlareBatch>();
  if (auto* levels = ctx.Managers->GetComponent<LevelManager>()) levels->PrimaryFlaresBatch = flares;
  SetDrawDistances(*gm);
  BuildAirportLamps(ctx);
  BuildWindscreenWipers(ctx);
}

void SkyHaze::OnLateFrame() {
  SkyboxManager* sky = SkyboxManager::Instance;
  if (!sky) return;
  using T = SkyboxManager::Textures;
  const Color from = SkyPanorama::Of(static_cast<int>(sky->FromTexture)).Horizon;
  const Color next = sky->NextTexture == T::None ? from : SkyPanorama::Of(static_cast<int>(sky->NextTexture)).Horizon;
  const float level = sky->AppliedLighting();
  const float rain = sky->CurRainStrength;
  Color fog = Color::Lerp(Color::Lerp(from, next, sky->BlendingValue) * level, kRainGrey * level, rain * 0.7f);
  fog.a = 1;
  RenderSettings::FogColor = fog;
  RenderSettings::FogEndDistance = kClearFogEnd + (kRainFogEnd - kClearFogEnd) * rain;
  const float share = Fill && sky->RealtimeLights.size() > 1 && sky->RealtimeLights[1].IntensityMultiplier > 0
                          ? Fill->Intensity / sky->RealtimeLights[1].IntensityMultiplier
                          : level;
  RenderSettings::AmbientLight = Ambient * share;
  // Rain dulls the dome itself: the painted skies have no rain of their own.
  if (sky->CachedMaterial)
    sky->CachedMaterial->SetColor("_Color", Color::Lerp(Color::White(), kRainSky, std::min(1.0f, rain * 1.5f)));
}

void SplashFollow::OnFrame() {
  auto* splash = GetComponent<ParticleSystem>();
  if (!Eye || !splash) return;
  RaycastHit hit;
  const bool low = Physics::Raycast(Eye->Position(), Vector3::Down(), hit, Reach, GroundMask, QueryTriggers::Collide);
  splash->SetEnabled(low);
  if (low) GetTransform().SetPosition(hit.point + Vector3::Up() * 0.3f);
}

}  // namespace tv
