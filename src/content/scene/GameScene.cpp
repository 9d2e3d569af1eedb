/*
 * Turns the content directory into a running game: it reads the authored files into one content
 * record, registers the scenes and templates made from it, and assembles the game scene when the
 * engine asks for it. The assembly is a chain of builders that share a context; each leaves there,
 * or on the managers object, what later ones pick up, such as the map, the UI root and the
 * joystick. Their order is therefore part of the code's contract. Loading stops at the first
 * required file that fails, while the baked atlas and the HD map settings may be absent.
 */
#include "content/scene/GameScene.h"
#include "content/scene/HostObjects.h"

#include <algorithm>
#include <cstdlib>

#include "content/aircraft/AircraftBuilder.h"
#include "content/aircraft/AircraftLook.h"
#include "content/data/AircraftModelLoader.h"
#include "content/data/ContentLoaders.h"
#include "content/data/SpecialsLoader.h"
#include "content/data/TextsLoader.h"
#include "content/data/WorldLoader.h"
#include "content/scene/BakedAtlas.h"
#include "content/scene/CameraRig.h"
#include "content/scene/FlightWorld.h"
#include "content/scene/GameSounds.h"
#include "content/scene/HangarStage.h"
#include "content/scene/HdMapDownload.h"
#include "content/scene/MenuChrome.h"
#include "content/scene/MissionObjects.h"
#include "content/scene/MissionSystems.h"
#include "content/scene/Popups.h"
#include "content/scene/SceneContext.h"
#include "content/scene/SceneWidgets.h"
#include "content/scene/ScreenTable.h"
#include "content/scene/SkyScene.h"
#include "content/sky/SkyPanorama.h"
#include "flight/AccelerometerManager.h"
#include "flight/FlightHandler.h"
#include "flight/FlightManager.h"
#include "flight/InputManager.h"
#include "flight/ThrottleStateHandler.h"
#include "missions/LevelManager.h"
#include "persistence/SaveDataManager.h"
#include "persistence/economy/CoinsManager.h"
#include "persistence/economy/TotalHandlers.h"
#include "platform/core/Log.h"
#include "platform/loop/Engine.h"
#include "platform/physics/PhysicsMaterial.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/ParticleSystem.h"
#include "platform/scene/Layers.h"
#include "platform/widgets/UiRoot.h"
#include "roster/PlaneManager.h"
#include "shell/GameManager.h"
#include "shell/LoadingScript.h"
#include "tutorial/TutorialManager.h"
#include "ui/MenuScreenManager.h"
#include "ui/SoundManager.h"
#include "world/MapChunkManager.h"

#ifndef TV_SOURCE_CONTENT_DIR
// Used if the build defines no path; it is relative, so it depends on the working directory.
#define TV_SOURCE_CONTENT_DIR "content"
#endif

namespace tv {

// A non-empty environment variable wins and is returned unchecked. The built-in path counts only
// if it holds roster.json, so an empty or half-copied directory falls through to "content" in the
// working directory.
std::filesystem::path DefaultContentDirectory() {
  if (const char* env = std::getenv("TERVALIS_CONTENT"); env && *env) return env;
  std::filesystem::path built = TV_SOURCE_CONTENT_DIR;
  if (std::filesystem::exists(built / "roster.json")) return built;
  return "content";
}

std::filesystem::path DefaultAssetDirectory() {
  if (const char* env = std::getenv("TERVALIS_ASSETS"); env && *env) return env;
  std::filesystem::path built = TV_BAKED_DIR;
  std::error_code ec;
  // With the error code a path that cannot be examined counts as absent instead of throwing.
  if (std::filesystem::exists(built, ec)) return built;
  return "baked";
}

namespace {
bool LoadSpecialContent(const std::filesystem::path& dir, GameContent& out, std::string& error) {
  auto specials = LoadSpecials(dir / "specials.json");
  auto rings = LoadRings(dir / "rings.json");
  // Both files have been read by now, but a single message is passed on, and the specials' error
  // takes precedence if both fail.
  error = !specials.Ok() ? specials.Error : rings.Error;
  out.Specials = std::move(specials.Value);
  out.Rings = std::move(rings.Value);
  return specials.Ok() && rings.Ok();
}

}  // namespace

// Returns false with the reason in `error` at the first required file that fails. Parts read
// before that are already in `out`, so a caller must not use it after a failure.
bool LoadGameContent(const std::filesystem::path& dir, GameContent& out, std::string& error) {
  auto settings = LoadSettings(dir / "settings.json");
  if (!settings.Ok()) {
    error = settings.Error;
    return false;
  }
  out.EncryptionKey = std::move(settings.Value.Save.EncryptionKey);
  out.MoreGamesURL = settings.Value.GetString("MoreGamesURL", "");
  out.AssetServerURL = settings.Value.GetString("AssetServerURL", "");
  // Clamped while still 64 bits wide, so a huge number cannot wrap when narrowed: 0 becomes 1,
  // 5000 becomes 600, and a missing entry gives 30.
  out.HDMapStallSeconds = static_cast<int>(std::clamp<int64_t>(settings.Value.GetInt("HDMapStallSeconds", 30), 1, 600));
  ReadMenuSettings(settings.Value, out.Menus);
  ReadHostSettings(settings.Value, out.Host);
  auto roster = LoadRoster(dir / "roster.json");
  if (!roster.Ok()) {
    error = roster.Error;
    return false;
  }
  out.Planes = std::move(roster.Value.Planes);
  out.GlobalSettings = roster.Value.GlobalSettings;
  // Read after the roster because it needs the number of aircraft; BuildFlight later looks models
  // up by roster index.
  auto models = LoadAircraftModels(dir / "models.json", out.Planes.size());
  if (!models.Ok()) {
    error = models.Error;
    return false;
  }
  out.AircraftModels = std::move(models.Value);
  auto levels = LoadLevelCatalogue(dir / "levels.json");
  if (!levels.Ok()) {
    error = levels.Error;
    return false;
  }
  out.Levels = std::move(levels.Value.Levels);
  out.PageNames = std::move(levels.Value.PageNames);
  out.LevelsPerPage = levels.Value.LevelsPerPage;
  out.Airports = std::move(levels.Value.Airports);
  auto texts = LoadTexts(dir / "texts");
  if (!texts.Ok()) {
    error = texts.Error;
    return false;
  }
  out.Texts = std::move(texts.Value);
  // Placed after the levels, airports and texts have been stored, because it works on `out`
  // itself.
  LoadLevelContents(dir, out);
  out.Regions = std::move(levels.Value.Regions);
  auto world = LoadWorld(dir / "world.json");
  if (!world.Ok()) {
    error = world.Error;
    return false;
  }
  out.World = std::move(world.Value);
  if (!LoadSpecialContent(dir, out, error)) return false;
  out.AssetDir = DefaultAssetDirectory();
  // From here on nothing makes the load fail. Without these settings a warning is logged and
  // `HdMap` keeps the value it had.
  if (auto hd = LoadHdMapSettings(out.AssetDir / "hd" / "settings.json"); hd.Ok())
    out.HdMap = std::move(hd.Value);
  else
    Log::Warning("The HD map's settings are not installed (" + hd.Error + "); no download can be checked");
  // Without the baked atlas the menus still work, drawn with the toolkit's own shapes.
  if (std::string why; !LoadBakedAtlas(out.AssetDir / "ui", why))
    Log::Warning("The baked sprite atlas is not used (" + why + "); run tools/bake");
  return true;
}

namespace {
// Cameras and the city look these layers up by name, so BuildGameScene calls this before any other
// builder.
void NameLayers() {
  Layers::SetName(8, "Planes");
  Layers::SetName(9, "Buildings");
  Layers::SetName(10, "Motorcycle");
  Layers::SetName(11, "Terrain");
}

// A cone of particles rising from its object, started by the effect that owns it.
struct EmitterDef {
  const char* name = "";
  const char* shader = Shaders::Particles;
  Color color{};
  float size = 1;      // start size
  float speed = 5;     // start speed, units/s
  float lifetime = 1;  // seconds
  // Together with the lifetime this sets how many particles are alive at once: the flames, 60 a
  // second for 1.2 seconds, level off at 72, the splash at 120 times 1.5, or 180.
  float rate = 10;     // particles per second
  float gravity = 0;   // gravity modifier (negative: they float up)
};

ParticleSystem* AddEmitter(Scene& s, Transform* parent, const EmitterDef& def) {
  GameObject* o = s.CreateObject(def.name, parent);
  o->GetTransform().SetLocalEulerAngles({-90, 0, 0});  // particles leave along local +z: upwards
  auto* p = o->AddComponent<ParticleSystem>();
  // Left stopped so that the effect's builder can finish the set-up and then start it.
  p->PlayOnAwake = false;
  p->StartColor = def.color;
  p->StartSize = def.size;
  p->StartSpeed = def.speed;
  p->StartLifetime = def.lifetime;
  p->Emission.RateOverTime = def.rate;
  p->GravityModifier = def.gravity;
  p->Shape.Angle = 35;
  p->Shape.Radius = 2;
  // Each emitter gets a material of its own, so changing one effect leaves the others alone.
  p->SetSharedMaterial(std::make_shared<Material>(def.shader));
  return p;
}

// A burning wreck: flames with smoke rising from them.
GameObject* BuildFireEffect(Scene& s, Transform* parent) {
  GameObject* root = s.CreateObject("FireEffect", parent);
  auto* flames = AddEmitter(s, &root->GetTransform(),
                            {.name = "Flames",
                             .shader = Shaders::ParticlesAdditive,
                             .color = Color(1, 0.55f, 0.15f, 0.9f),
                             .size = 6,
                             .speed = 8,
                             .lifetime = 1.2f,
                             .rate = 60,
                             .gravity = -0.2f});
  // The smoke hangs under the flames, so it moves with them; the flames are the one emitter
  // started explicitly below.
  AddEmitter(s, &flames->GetTransform(),
             {.name = "Smoke",
              .color = Color(0.2f, 0.2f, 0.22f, 0.6f),
              .size = 12,
              .speed = 10,
              .lifetime = 4,
              .rate = 25,
              .gravity = -0.1f});
  flames->Play();
  return root;
}

// Spray thrown up where an aircraft meets the water.
GameObject* BuildSplashEffect(Scene& s, Transform* parent) {
  GameObject* root = s.CreateObject("SplashEffect", parent);
  auto* spray = AddEmitter(s, &root->GetTransform(),
                           {.name = "Spray",
                            .color = Color(0.9f, 0.95f, 1, 0.8f),
                            .size = 3,
                            .speed = 18,
                            .lifetime = 1.5f,
                            .rate = 120,
                            .gravity = 1.0f});
  spray->GetTransform().SetLocalEulerAngles({});  // the splash itself is turned to throw upwards
  spray->Play();
  return root;
}
}  // namespace

// Gets no content, which is why its title is written out here instead of coming from the texts.
// The script is given the progress label and drives it from then on.
void BuildLoaderScene(Scene& scene) {
  auto* cam = scene.CreateObject("Loader Camera")->AddComponent<Camera>();
  cam->BackgroundColor = Palette::Dusk;
  GameObject* ui = scene.CreateObject("Loader UI");
  ui->AddComponent<UiRoot>();
  Transform* uiT = &ui->GetTransform();
  GameObject* loader = scene.CreateObject("Loader", uiT);
  auto* script = loader->AddComponent<LoadingScript>();
  script->ProgressLabel = AddLabel(scene, uiT, {.name = "Progress", .size = 36, .pos = {0, -40}, .depth = 2});
  AddLabel(scene, uiT,
           {.name = "Title", .text = "Tervalis", .size = 72, .pos = {0, 60}, .depth = 2, .color = Palette::Title});
}

namespace {

// The save store and the authored records: roster and level catalogue.
void BuildRecords(GameSceneContext& ctx) {
  GameObject* managers = ctx.Managers;
  auto* sdm = managers->AddComponent<SaveDataManager>();
  sdm->EncryptionKey = ctx.Content.EncryptionKey;
  // Passed as functions because the plane and level managers are added further down. The counts
  // are looked up at the moment of asking, and are 0 while a manager does not exist.
  sdm->RosterSize = [] { return PlaneManager::Instance ? PlaneManager::Instance->TotalPlanes : 0; };
  sdm->LevelCount = [] { return LevelManager::Instance ? static_cast<int>(LevelManager::Instance->Levels.size()) : 0; };

  auto* planes = managers->AddComponent<PlaneManager>();
  planes->Planes = ctx.Content.Planes;
  // Kept beside the list and read by the save store's callback, so it has to be set whenever the
  // list is replaced.
  planes->TotalPlanes = static_cast<int>(ctx.Content.Planes.size());

  auto* levels = managers->AddComponent<LevelManager>();
  levels->Levels = ctx.Content.Levels;
  levels->PageNames = ctx.Content.PageNames;
  levels->LevelsPerPage = ctx.Content.LevelsPerPage;
}

// The flight: its controller, the pilot's input and one flyable aircraft per roster entry, all
// hidden until a mission puts one on a runway.
void BuildFlight(GameSceneContext& ctx) {
  Scene& scene = ctx.TheScene;
  GameObject* managers = ctx.Managers;
  auto* planes = managers->GetComponent<PlaneManager>();
  // BuildRecords must have run first; without its plane manager there is nowhere to put the
  // models.
  TV_ERR_FAIL_COND_MSG(!planes, "Game scene: the managers have no PlaneManager for the aircraft models");
  auto* flight = managers->AddComponent<FlightManager>();
  flight->PlaneSettings = ctx.Content.GlobalSettings;
  flight->GroundLayerMask =
      Layers::Mask(AircraftBuilder::GroundLayer()) | Layers::GetMask({"Terrain", "Water", "Buildings"});
  // Zero friction combined by minimum means the lower value of two touching surfaces counts, so
  // these contacts have no friction whatever the ground's own value is: 0 against 0.6 gives 0.
  flight->FakeWheelPhysicsMaterial = std::make_shared<PhysicsMaterial>("FakeWheel", 0.0f);
  flight->FakeWheelPhysicsMaterial->FrictionCombine = PhysicsMaterial::Combines::Minimum;
  // These are functions, not objects: an effect is built anew at each call, under the parent
  // handed to it.
  flight->FireEffect = BuildFireEffect;
  flight->SplashEffect = BuildSplashEffect;
  managers->AddComponent<InputManager>();
  managers->AddComponent<AccelerometerManager>();
  managers->AddComponent<ThrottleStateHandler>();
  GameObject* hangar = scene.CreateObject("Aircraft");
  const size_t count = ctx.Content.Planes.size();
  // Both lists get their full length at once, filled with empty references, so that the index is
  // always the roster id. If aircraft 2 cannot be built, slot 2 stays empty and aircraft 3 keeps
  // slot 3; readers must expect empty slots.
  flight->FlightHandlerList.assign(count, Ref<FlightHandler>());
  planes->PlaneSelectModels.assign(count, Ref<GameObject>());
  for (int id = 0; id < static_cast<int>(count); ++id) {
    if (!AircraftBuilder::CanBuild(id)) continue;
    GameObject* aircraft = AircraftBuilder::Build(scene, id, ctx.Content.Planes[static_cast<size_t>(id)],
                                                  flight->FakeWheelPhysicsMaterial, &hangar->GetTransform());
    if (!aircraft) continue;
    // `at` throws if there are fewer models than aircraft, so a mismatch stops here instead of
    // reading past the end.
    AircraftLook::Dress(*aircraft, ctx.Content.AircraftModels.at(static_cast<size_t>(id)));
    aircraft->SetActive(false);
    flight->FlightHandlerList[static_cast<size_t>(id)] = aircraft->GetComponent<FlightHandler>();
    // The same object as in the flight list, not a second model: hiding or moving it in the plane
    // selection affects the aircraft that flies.
    planes->PlaneSelectModels[static_cast<size_t>(id)] = aircraft;
  }
}

// The tutorial, the sounds and the container the terrain streams into.
void BuildSoundAndMap(GameSceneContext& ctx) {
  ctx.Managers->AddComponent<TutorialManager>();
  auto* sounds = ctx.Managers->AddComponent<SoundManager>();
  auto* flight = ctx.Managers->GetComponent<FlightManager>();
  // The sounds are attached with the flight manager's help, so BuildFlight has to come first.
  TV_ERR_FAIL_COND_MSG(!flight, "Game scene: the managers have no FlightManager for the aircraft sounds");
  BuildGameSounds(ctx.TheScene, ctx.TheScene.CreateObject("Sounds"), *sounds, *flight, ctx.Content.Planes);
  auto* chunks = ctx.Managers->AddComponent<MapChunkManager>();
  // The name matters: BuildFlightWorld finds this object by "Map". The context keeps it too, for
  // the screen manager.
  ctx.Map = ctx.TheScene.CreateObject("Map");
  chunks->MapContainer = CreateMapContainer(ctx.TheScene, ctx.Map);
  chunks->AssetServerURL = ctx.Content.AssetServerURL;
}

// The UI root and the screen stack with every screen of the screen table.
void BuildScreenStack(GameSceneContext& ctx) {
  Scene& scene = ctx.TheScene;
  GameObject* ui = scene.CreateObject("UI Root");
  ui->AddComponent<UiRoot>();
  // Set before any screen is built, since builders such as that of the loading cover dereference
  // it.
  ctx.UiRoot = &ui->GetTransform();
  ctx.Screens = ctx.Managers->AddComponent<MenuScreenManager>();
  // The empty screen objects are created first and filled by BuildScreens at the end, when the
  // back button, hangar and map are in place.
  CreateScreenObjects(ctx);
  BuildBackButton(ctx);
  ctx.Screens->PlaneSelectHangar = BuildHangarStage(ctx);
  ctx.Screens->MainMap = ctx.Map;
  BuildScreens(ctx);
}

// The world camera draws everything but the player's aircraft, which its own camera draws over
// it (until a crash moves the aircraft into the world camera's view).
Camera* BuildCameras(Scene& scene, GameManager& gm) {
  uint32_t planesLayer = Layers::Mask(Layers::NameToLayer("Planes"));
  auto* primary = scene.CreateObject("Main Camera")->AddComponent<Camera>();
  // The two masks complement each other, so an object is drawn by exactly one of these cameras,
  // and moving it between them takes no more than a change of layer.
  primary->CullingMask = Layers::All & ~planesLayer;
  // Beyond the 40000 units at which LightTheWorld's fog is complete, so the clipping edge stays
  // hidden.
  primary->FarClipPlane = 50000;
  primary->NearClipPlane = 1;
  // Holds until BuildFlightWorld replaces it with the colour of the haze.
  primary->BackgroundColor = Color(0.45f, 0.62f, 0.82f);
  auto* planeCam = scene.CreateObject("Plane Camera")->AddComponent<Camera>();
  planeCam->Depth = 1;
  planeCam->CullingMask = planesLayer;
  // Keeps the world camera's picture and clears just its depth, so terrain in front does not cut
  // into the aircraft. Depth 1 makes this camera draw second, which the effect relies on.
  planeCam->ClearFlags = Camera::ClearMode::DepthOnly;
  // Two cameras allow two depth ranges: the aircraft can come as close as 0.3 units without the
  // world's range of 1 to 50000 having to stretch that far.
  planeCam->NearClipPlane = 0.3f;
  planeCam->FarClipPlane = 5000;
  gm.PrimaryCamera = primary;
  gm.PlaneCamera = planeCam;
  BuildCameraRig(scene, *primary, *planeCam);
  return primary;
}

// The game manager with its cameras, the world and the objects it shows and hides itself.
GameManager* BuildShell(GameSceneContext& ctx) {
  Scene& scene = ctx.TheScene;
  auto* gm = ctx.Managers->AddComponent<GameManager>();
  gm->MoreGamesURL = ctx.Content.MoreGamesURL;
  gm->SavingOffNotice = {.Title = ctx.Content.Texts.Get("SavingOffTitle"),
                         .Body = ctx.Content.Texts.Get("SavingOffBody"),
                         .Continue = ctx.Content.Texts.Get("SavingOffContinue")};
  ApplyMenuSettings(ctx.Content.Menus, *gm);
  // The inner call runs first: it creates both cameras and hands them to the manager, and the main
  // one then goes to the world builder for its background and opening view.
  BuildFlightWorld(scene, ctx.Content, *BuildCameras(scene, *gm));
  BuildInvalidSaveScreen(ctx, *gm);
  // The joystick holder is made along with the head-up display, so the screens must have been
  // built before this.
  gm->JoystickObject = ctx.Joystick;
  gm->TopBarObject = HiddenObject(scene, ctx.UiRoot, "TopBar");
  BuildStartupCover(ctx, *gm);
  return gm;
}

}  // namespace

// The order carries the dependencies: records before the flight that reads them, flight before its
// sounds, map before the screens and the world, screens before the shell that takes their
// joystick. Move a step only after checking what it reads from the context or the managers.
void BuildGameScene(Scene& scene, const GameContent& content) {
  NameLayers();
  // Lives for this call alone and refers to the scene and content without owning them, so a
  // builder must not store its address in a component.
  GameSceneContext ctx{.TheScene = scene, .Content = content, .Managers = scene.CreateObject("Managers")};
  BuildRecords(ctx);
  BuildFlight(ctx);
  BuildSoundAndMap(ctx);
  BuildScreenStack(ctx);
  BuildMissionObjects(scene, content, *ctx.Managers);
  BuildPopups(scene, *ctx.Managers, ctx.UiRoot, content);
  BuildRingPopup(ctx);
  // BuildShell runs first as the argument, so the top bar's holder is already set on the manager
  // when BuildTopBar receives it.
  BuildTopBar(ctx, *BuildShell(ctx));
  BuildHdMapDownload(ctx);
  BuildSkyAndLights(ctx);
  BuildHostObjects(ctx);
}

void RegisterScenes(Engine& engine, const GameContent& content) {
  // Comes before the scenes because BuildFlightWorld loads the terrain asset registered here and
  // logs an error if it is not there.
  RegisterTerrainChunks(engine, content);
  SkyPanorama::Register(engine.GetResources(), content.AssetDir);
  RegisterLevelTemplates(engine, content);
  engine.RegisterScene("scene_loader", [](Scene& s) { BuildLoaderScene(s); });
  // Captures the content by value: the scene is built later, when the caller's object may be gone.
  engine.RegisterScene("scene_menu", [content](Scene& s) { BuildGameScene(s, content); });
}

}  // namespace tv
