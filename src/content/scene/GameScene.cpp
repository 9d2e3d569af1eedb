#include "content/scene/GameScene.h"

#include <cstdlib>

#include "content/aircraft/AircraftBuilder.h"
#include "content/data/ContentLoaders.h"
#include "content/data/TextsLoader.h"
#include "content/scene/FlightHud.h"
#include "content/scene/FlightWorld.h"
#include "content/scene/GameSounds.h"
#include "content/scene/LevelPages.h"
#include "content/scene/MissionObjects.h"
#include "content/scene/MissionSystems.h"
#include "content/scene/Popups.h"
#include "content/scene/SceneWidgets.h"
#include "flight/AccelerometerManager.h"
#include "flight/FlightHandler.h"
#include "flight/FlightManager.h"
#include "flight/InputManager.h"
#include "flight/ThrottleStateHandler.h"
#include "missions/LevelManager.h"
#include "persistence/SaveDataManager.h"
#include "persistence/SaveSettings.h"
#include "persistence/economy/CoinsManager.h"
#include "persistence/economy/TotalHandlers.h"
#include "platform/loop/Engine.h"
#include "platform/physics/PhysicsMaterial.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/ParticleSystem.h"
#include "platform/scene/Layers.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Sprite.h"
#include "platform/widgets/TouchArea.h"
#include "platform/widgets/UiRoot.h"
#include "roster/PlaneManager.h"
#include "shell/GameManager.h"
#include "shell/LoadingScript.h"
#include "tutorial/TutorialManager.h"
#include "ui/MenuButtonHandler.h"
#include "ui/MenuScreenManager.h"
#include "ui/MessageLogManager.h"
#include "ui/OptionsButtonManager.h"
#include "ui/SoundManager.h"
#include "world/MapChunkManager.h"

#ifndef TV_SOURCE_CONTENT_DIR
#define TV_SOURCE_CONTENT_DIR "content"
#endif

namespace tv {

std::filesystem::path DefaultContentDirectory() {
  if (const char* env = std::getenv("TERVALIS_CONTENT"); env && *env) return env;
  std::filesystem::path built = TV_SOURCE_CONTENT_DIR;
  if (std::filesystem::exists(built / "roster.json")) return built;
  return "content";
}

bool LoadGameContent(const std::filesystem::path& dir, GameContent& out, std::string& error) {
  try {
    out.EncryptionKey = SaveSettings::Load(dir / "settings.json").EncryptionKey;
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
  auto roster = LoadRoster(dir / "roster.json");
  if (!roster.Ok()) {
    error = roster.Error;
    return false;
  }
  out.Planes = std::move(roster.Value.Planes);
  out.GlobalSettings = roster.Value.GlobalSettings;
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
  LoadLevelContents(dir, out);
  auto settings = LoadSettings(dir / "settings.json");
  if (settings.Ok()) out.MoreGamesURL = settings.Value.GetString("MoreGamesURL", "");
  return true;
}

namespace {
void NameLayers() {
  Layers::SetName(8, "Planes");
  Layers::SetName(9, "Buildings");
  Layers::SetName(10, "Motorcycle");
  Layers::SetName(11, "Terrain");
}

const Color kDusk(0.08f, 0.11f, 0.17f, 1);

ParticleSystem* Emitter(Scene& s, Transform* parent, const char* name, const char* shader, Color color, float size,
                        float speed, float lifetime, float rate, float gravity) {
  GameObject* o = s.CreateObject(name, parent);
  o->GetTransform().SetLocalEulerAngles({-90, 0, 0});  // particles leave along local +z: upwards
  auto* p = o->AddComponent<ParticleSystem>();
  p->PlayOnAwake = false;
  p->StartColor = color;
  p->StartSize = size;
  p->StartSpeed = speed;
  p->StartLifetime = lifetime;
  p->Emission.RateOverTime = rate;
  p->GravityModifier = gravity;
  p->Shape.Angle = 35;
  p->Shape.Radius = 2;
  p->SetSharedMaterial(std::make_shared<Material>(shader));
  return p;
}

// A burning wreck: flames with smoke rising from them.
GameObject* BuildFireEffect(Scene& s, Transform* parent) {
  GameObject* root = s.CreateObject("FireEffect", parent);
  auto* flames = Emitter(s, &root->GetTransform(), "Flames", Shaders::ParticlesAdditive, Color(1, 0.55f, 0.15f, 0.9f),
                         6, 8, 1.2f, 60, -0.2f);
  Emitter(s, &flames->GetTransform(), "Smoke", Shaders::Particles, Color(0.2f, 0.2f, 0.22f, 0.6f), 12, 10, 4, 25,
          -0.1f);
  flames->Play();
  return root;
}

// Spray thrown up where an aircraft meets the water.
GameObject* BuildSplashEffect(Scene& s, Transform* parent) {
  GameObject* root = s.CreateObject("SplashEffect", parent);
  auto* spray = Emitter(s, &root->GetTransform(), "Spray", Shaders::Particles, Color(0.9f, 0.95f, 1, 0.8f), 3, 18, 1.5f,
                        120, 1.0f);
  spray->GetTransform().SetLocalEulerAngles({});  // the splash itself is turned to throw upwards
  spray->Play();
  return root;
}
}  // namespace

void BuildLoaderScene(Scene& scene) {
  auto* cam = scene.CreateObject("Loader Camera")->AddComponent<Camera>();
  cam->BackgroundColor = kDusk;
  GameObject* ui = scene.CreateObject("Loader UI");
  ui->AddComponent<UiRoot>();
  GameObject* loader = scene.CreateObject("Loader", &ui->GetTransform());
  auto* script = loader->AddComponent<LoadingScript>();
  script->ProgressLabel = AddLabel(scene, &ui->GetTransform(), "Progress", "", 36, {0, -40, 0}, 2);
  AddLabel(scene, &ui->GetTransform(), "Title", "Tervalis", 72, {0, 60, 0}, 2, Color(0.95f, 0.85f, 0.45f));
}

void BuildGameScene(Scene& scene, const GameContent& content) {
  NameLayers();
  GameObject* managers = scene.CreateObject("Managers");

  auto* sdm = managers->AddComponent<SaveDataManager>();
  sdm->EncryptionKey = content.EncryptionKey;
  sdm->RosterSize = [] { return PlaneManager::Instance ? PlaneManager::Instance->TotalPlanes : 0; };
  sdm->LevelCount = [] { return LevelManager::Instance ? static_cast<int>(LevelManager::Instance->Levels.size()) : 0; };

  auto* planes = managers->AddComponent<PlaneManager>();
  planes->Planes = content.Planes;
  planes->TotalPlanes = static_cast<int>(content.Planes.size());

  auto* levels = managers->AddComponent<LevelManager>();
  levels->Levels = content.Levels;
  levels->PageNames = content.PageNames;
  levels->LevelsPerPage = content.LevelsPerPage;

  // The flight: its controller, the pilot's input and one flyable aircraft per roster entry, all
  // hidden until a mission puts one on a runway.
  auto* flight = managers->AddComponent<FlightManager>();
  flight->PlaneSettings = content.GlobalSettings;
  flight->GroundLayerMask = Layers::Mask(AircraftBuilder::GroundLayer()) |
                            Layers::Mask(Layers::NameToLayer("Terrain")) | Layers::Mask(Layers::NameToLayer("Water"));
  flight->FakeWheelPhysicsMaterial = std::make_shared<PhysicsMaterial>("FakeWheel", 0.0f);
  flight->FakeWheelPhysicsMaterial->FrictionCombine = PhysicsMaterial::Combines::Minimum;
  flight->FireEffect = BuildFireEffect;
  flight->SplashEffect = BuildSplashEffect;
  managers->AddComponent<InputManager>();
  managers->AddComponent<AccelerometerManager>();
  managers->AddComponent<ThrottleStateHandler>();
  GameObject* hangar = scene.CreateObject("Aircraft");
  flight->FlightHandlerList.assign(content.Planes.size(), Ref<FlightHandler>());
  planes->PlaneSelectModels.assign(content.Planes.size(), Ref<GameObject>());
  for (int id = 0; id < static_cast<int>(content.Planes.size()); ++id) {
    if (!AircraftBuilder::CanBuild(id)) continue;
    GameObject* aircraft = AircraftBuilder::Build(scene, id, flight->FakeWheelPhysicsMaterial, &hangar->GetTransform());
    if (!aircraft) continue;
    aircraft->SetActive(false);
    flight->FlightHandlerList[static_cast<size_t>(id)] = aircraft->GetComponent<FlightHandler>();
    planes->PlaneSelectModels[static_cast<size_t>(id)] = aircraft;
  }
  managers->AddComponent<TutorialManager>();
  auto* sounds = managers->AddComponent<SoundManager>();
  BuildGameSounds(scene, scene.CreateObject("Sounds"), *sounds);
  auto* chunks = managers->AddComponent<MapChunkManager>();
  GameObject* map = scene.CreateObject("Map");
  chunks->MapContainer = map;

  GameObject* ui = scene.CreateObject("UI Root");
  ui->AddComponent<UiRoot>();
  Transform* uiT = &ui->GetTransform();
  auto* screens = managers->AddComponent<MenuScreenManager>();
  const char* names[] = {"Intro Screen",
                         "Level Select Screen",
                         "Brief Screen",
                         "Plane Select Screen",
                         "",
                         "Options Screen",
                         "Back Screen",
                         "Loading Screen",
                         "Training Fail Screen",
                         "Fail Screen",
                         "Pause Screen",
                         "Pass Screen",
                         "Control Selection Screen",
                         "Ingame Screen"};
  for (const char* n : names) screens->ScreenObjects.emplace_back(*n ? HiddenObject(scene, uiT, n) : nullptr);
  screens->BackButton = HiddenObject(scene, uiT, "Back Button");
  screens->PlaneSelectHangar = HiddenObject(scene, nullptr, "Plane Select Hangar");
  screens->MainMap = map;

  BuildLevelPages(scene, *levels,
                  *screens->ScreenObjects[static_cast<size_t>(MenuScreenManager::ScreenNames::LevelSelect)].Get());
  GameObject* intro = screens->ScreenObjects[static_cast<size_t>(MenuScreenManager::ScreenNames::Intro)].Get();
  AddLabel(scene, &intro->GetTransform(), "Title", "Tervalis", 96, {0, 200, 0}, 5, Color(0.95f, 0.85f, 0.45f));

  // The in-flight message log, top left of the head-up display.
  auto* messageLog = managers->AddComponent<MessageLogManager>();
  GameObject* hud = screens->ScreenObjects[static_cast<size_t>(MenuScreenManager::ScreenNames::Ingame)].Get();
  Label* logLabel = AddLabel(scene, &hud->GetTransform(), "Message Log", "", 26, {-600, 250, 0}, 10);
  logLabel->SetPivot(Widget::Pivot::TopLeft);
  messageLog->MessageLogLabel = logLabel;
  GameObject* joystick = HiddenObject(scene, uiT, "Joystick");
  BuildFlightHud(scene, &hud->GetTransform(), uiT, &joystick->GetTransform());
  BuildMissionSystems(scene, *managers, &hud->GetTransform());
  BuildMissionObjects(scene, content, *managers);

  // The exit confirmation: quit, or back to where the player was.
  GameObject* backscreen =
      screens->ScreenObjects[static_cast<size_t>(MenuScreenManager::ScreenNames::Backscreen)].Get();
  Transform* backT = &backscreen->GetTransform();
  AddSprite(scene, backT, "Backdrop", "panel", {560, 260}, {0, 0, 0}, 30, Color(0.05f, 0.07f, 0.11f, 0.92f));
  AddLabel(scene, backT, "Question", "要退出游戏吗?", 40, {0, 60, 0}, 31, Color(1, 0.85f, 0.4f));
  auto choice = [&](const char* name, const char* text, MenuButtonHandler::ButtonAction action, float x, Color tint) {
    Sprite* b = AddSprite(scene, backT, name, "button", {200, 70}, {x, -50, 0}, 31, tint);
    AddLabel(scene, &b->GetTransform(), "Text", text, 30, {}, 32);
    b->GetGameObject().AddComponent<TouchArea>();
    auto* act = b->GetGameObject().AddComponent<MenuButtonHandler>();
    act->CurrentButtonAction = action;
    act->RequireClickAction = true;
    b->GetGameObject().AddComponent<Button>()->OnClick.Add([act] { act->OnClick(); });
  };
  choice("Quit", "退出", MenuButtonHandler::ButtonAction::BackscreenYes, -120, Color(0.75f, 0.25f, 0.2f));
  choice("Stay", "继续", MenuButtonHandler::ButtonAction::BackscreenNo, 120, Color(0.25f, 0.55f, 0.3f));

  BuildPopups(scene, *managers, uiT, content);

  // Options: three one-of groups and the toggles, one handler per action.
  auto* options = managers->AddComponent<OptionsButtonManager>();
  GameObject* optionsScreen =
      screens->ScreenObjects[static_cast<size_t>(MenuScreenManager::ScreenNames::Options)].Get();
  using A = OptionsButtonManager::ButtonAction;
  auto group = [&](bool oneOf, std::initializer_list<A> actions) {
    OptionsButtonManager::OptionHandlerGroups g;
    g.OnlyAllowOneActive = oneOf;
    for (A a : actions) {
      GameObject* b =
          scene.CreateObject("Option " + std::to_string(static_cast<int>(a)), &optionsScreen->GetTransform());
      auto* h = b->AddComponent<OptionsButtonHandler>();
      h->CurrentButtonAction = a;
      g.OptionButtonHandlers.emplace_back(h);
    }
    options->OptionButtonHandlers.push_back(std::move(g));
  };
  group(false, {A::ToggleNotifications, A::ToggleNotificationsVibration, A::ToggleNotificationsSound, A::ToggleSound,
                A::ToggleSoundMusic, A::ToggleSoundEffects, A::ToggleBatterySave});
  group(true, {A::SetQualityHigh, A::SetQualityMedium, A::SetQualityLow});
  group(true, {A::SetTiltControls, A::SetButtonControls});
  group(true, {A::SetDifficultyHard, A::SetDifficultyNormal, A::SetDifficultyEasy});

  auto* gm = managers->AddComponent<GameManager>();
  gm->MoreGamesURL = content.MoreGamesURL;
  // The world camera draws everything but the player's aircraft, which its own camera draws
  // over it (until a crash moves the aircraft into the world camera's view).
  uint32_t planesLayer = Layers::Mask(Layers::NameToLayer("Planes"));
  auto* primary = scene.CreateObject("Main Camera")->AddComponent<Camera>();
  primary->CullingMask = Layers::All & ~planesLayer;
  primary->FarClipPlane = 50000;
  primary->NearClipPlane = 1;
  primary->BackgroundColor = Color(0.45f, 0.62f, 0.82f);
  auto* planeCam = scene.CreateObject("Plane Camera", &primary->GetTransform())->AddComponent<Camera>();
  planeCam->Depth = 1;
  planeCam->CullingMask = planesLayer;
  planeCam->ClearFlags = Camera::ClearMode::DepthOnly;
  planeCam->NearClipPlane = 0.3f;
  planeCam->FarClipPlane = 5000;
  gm->PrimaryCamera = primary;
  gm->PlaneCamera = planeCam;
  BuildFlightWorld(scene, content, *primary);
  gm->InvalidSaveScreen = HiddenObject(scene, uiT, "Invalid Save Screen");
  gm->JoystickObject = joystick;
  gm->TopBarObject = HiddenObject(scene, uiT, "Top Bar");
  gm->LoadingMenus = scene.CreateObject("Loading Cover", uiT);
  AddSprite(scene, &gm->LoadingMenus->GetTransform(), "Cover", "white", {4000, 4000}, {}, 50, kDusk);
  AddLabel(scene, &gm->LoadingMenus->GetTransform(), "Loading", "加载中..", 36, {0, -40, 0}, 51);

  // The top bar: an icon and a read-out each for stars, rings and coins.
  Transform* bar = &gm->TopBarObject->GetTransform();
  bar->SetLocalPosition({0, 320, 0});
  AddSprite(scene, bar, "Bar", "panel", {1280, 70}, {0, 8, 0}, 1, Color(0.03f, 0.05f, 0.09f, 0.75f));
  auto readout = [&](const char* name, const char* icon, Color tint, float x) {
    AddSprite(scene, bar, icon, icon, {40, 40}, {x, 0, 0}, 2, tint);
    Label* l = AddLabel(scene, bar, name, "", 30, {x + 28, 0, 0}, 2);
    l->SetPivot(Widget::Pivot::Left);
    return l;
  };
  auto* coins = managers->AddComponent<CoinsManager>();
  auto* coinsHandler = scene.CreateObject("Coins", bar)->AddComponent<TotalCoinsHandler>();
  coinsHandler->SelfUILabel = readout("Coins Label", "circle", Color(1, 0.8f, 0.2f), 360);
  coins->TotalCoinsLabelHandler = coinsHandler;
  auto* starsHandler = scene.CreateObject("Stars", bar)->AddComponent<TotalStarsHandler>();
  starsHandler->SelfUILabel = readout("Stars Label", "star", Color(1, 0.85f, 0.2f), -520);
  gm->TotalStarsHandlerRef = starsHandler;
  auto* ringsHandler = scene.CreateObject("Rings", bar)->AddComponent<TotalRingsHandler>();
  ringsHandler->SelfUILabel = readout("Rings Label", "circle", Color(0.4f, 0.8f, 1), -120);
  gm->TotalRingsHandlerRef = ringsHandler;
}

void RegisterScenes(Engine& engine, const GameContent& content) {
  RegisterTerrainChunks(engine, content);
  RegisterLevelTemplates(engine, content);
  engine.RegisterScene("scene_loader", [](Scene& s) { BuildLoaderScene(s); });
  engine.RegisterScene("scene_menu", [content](Scene& s) { BuildGameScene(s, content); });
}

}  // namespace tv
