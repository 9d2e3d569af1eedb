#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "flight/FlightManager.h"
#include "missions/FireManager.h"
#include "missions/JeepDropManager.h"
#include "missions/LevelManager.h"
#include "missions/SpecialReadouts.h"
#include "missions/WaterSprayHandler.h"
#include "missions/WaterSprayerManager.h"
#include "platform/core/Log.h"
#include "platform/loop/Engine.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/ParticleSystem.h"
#include "platform/scene/Layers.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Sprite.h"
#include "roster/PlaneManager.h"

using namespace tv;

namespace {
constexpr int kFireLayer = 13;

// A flight in progress with only the pieces the special missions touch: the level state, the
// flight controller's altitude, the roster's current aircraft, the tank, the jeep and the fires.
struct SpecialWorld {
  explicit SpecialWorld(int plane = 7, int level = 7) : driver(engine) {
    engine.AddSystem(std::make_unique<PhysicsWorld>());
    Scene& scene = engine.GetScene();
    GameObject* managers = scene.CreateObject("Managers");
    lm = managers->AddComponent<LevelManager>();
    lm->Levels.resize(8);
    lm->ActiveLevelID = level;
    lm->ActiveLevelState = LevelManager::PlayerLevelStates::Ingame;
    planes = managers->AddComponent<PlaneManager>();
    planes->CurrentPlane = plane;
    fm = managers->AddComponent<FlightManager>();
    water = managers->AddComponent<WaterSprayerManager>();
    spray = scene.CreateObject("Spray")->AddComponent<ParticleSystem>();
    water->WaterData.push_back({spray, 7});
    jeeps = managers->AddComponent<JeepDropManager>();
    fires = scene.CreateObject("Fires")->AddComponent<FireManager>();
  }

  // A fire on the fire layer, burning on the ground at (x, z).
  GameObject* AddFire(float x, float z) {
    GameObject* f = engine.GetScene().CreateObject("Fire");
    f->SetLayer(kFireLayer);
    f->GetTransform().SetPosition({x, 0, z});
    f->AddComponent<SphereCollider>(60)->SetIsTrigger(true);
    fires->FireList.emplace_back(f);
    return f;
  }
  WaterSprayHandler* AddSprayer(Vector3 at) {
    GameObject* s = engine.GetScene().CreateObject("WaterSprayer");
    s->GetTransform().SetPosition(at);
    auto* h = s->AddComponent<WaterSprayHandler>();
    h->AllowsLayers = Layers::Mask(kFireLayer);
    return h;
  }
  double Seconds() const { return frames / 60.0; }
  void Step(int n = 1) {
    driver.Step(n);
    frames += n;
  }

  Engine engine;
  HeadlessDriver driver;
  long frames = 0;
  LevelManager* lm = nullptr;
  PlaneManager* planes = nullptr;
  FlightManager* fm = nullptr;
  WaterSprayerManager* water = nullptr;
  ParticleSystem* spray = nullptr;
  JeepDropManager* jeeps = nullptr;
  FireManager* fires = nullptr;
};

int Count(const Log::Capture& log, const std::string& text) {
  int n = 0;
  for (const LogEntry& e : log.Entries()) n += e.Message == text;
  return n;
}
}  // namespace

// The sprayer sees the fire below it through the physics step and, while spraying over it, puts
// it out after altitude / 10 frames: at 300 and 60 frames a second, half a second.
TEST(SpecialMissions, AFireGoesOutHalfASecondAfterSprayingFromThreeHundred) {
  SpecialWorld w;
  GameObject* fire = w.AddFire(0, 0);
  GameObject* other = w.AddFire(5000, 0);
  WaterSprayHandler* sprayer = w.AddSprayer({0, 300, 0});
  w.fm->Altitude = 300;
  w.Step(3);
  EXPECT_TRUE(sprayer->IsAboveFire);
  EXPECT_EQ(sprayer->ActiveFireID, 0);
  EXPECT_TRUE(fire->ActiveSelf()) << "not spraying yet";
  w.water->SetWaterSpray(true);
  ASSERT_TRUE(w.water->IsSpraying);
  const double start = w.Seconds();
  while (fire->ActiveSelf() && w.Seconds() - start < 2) w.Step();
  ASSERT_FALSE(fire->ActiveSelf());
  EXPECT_NEAR(w.Seconds() - start, 0.5, 1.5 / 60);
  EXPECT_EQ(w.fires->TotalFiresPutOut, 1);
  EXPECT_TRUE(other->ActiveSelf());
  // Off the fire (now switched off) the cast finds nothing and lets go of the fire.
  w.Step(2);
  EXPECT_FALSE(sprayer->IsAboveFire);
  EXPECT_EQ(sprayer->ActiveFireID, -1);
}

// Something on the fire layer that is no fire keeps the last fire's ID (and its marker).
TEST(SpecialMissions, ASprayerOverSomethingElseKeepsTheLastFire) {
  SpecialWorld w;
  w.AddFire(0, 0);
  GameObject* decoy = w.engine.GetScene().CreateObject("Smoke column");
  decoy->SetLayer(kFireLayer);
  decoy->GetTransform().SetPosition({0, 100, 400});
  decoy->AddComponent<SphereCollider>(60)->SetIsTrigger(true);
  WaterSprayHandler* sprayer = w.AddSprayer({0, 300, 0});
  w.Step(2);
  ASSERT_EQ(sprayer->ActiveFireID, 0);
  sprayer->GetTransform().SetPosition({0, 300, 400});
  w.Step(2);
  EXPECT_TRUE(sprayer->IsAboveFire);
  EXPECT_EQ(sprayer->ActiveFireID, 0);
}

// A full tank lasts 20 s of spraying; the frame after it runs dry the spray stops and says so,
// once; switching the spray on again with an empty tank is refused with the same notice.
TEST(SpecialMissions, TheTankEmptiesInTwentySecondsAndSaysSoOnce) {
  SpecialWorld w;
  Log::Capture log;
  w.water->SetWaterSpray(true);
  ASSERT_TRUE(w.water->IsSpraying);
  EXPECT_TRUE(w.spray->IsPlaying());
  w.Step(60 * 19);
  EXPECT_TRUE(w.water->IsSpraying);
  EXPECT_NEAR(w.water->WaterLevel, 0.05f, 0.002f);
  w.Step(62);
  EXPECT_FALSE(w.water->IsSpraying);
  EXPECT_LE(w.water->WaterLevel, 0.0f);
  EXPECT_GT(w.water->WaterLevel, -0.002f) << "it may end a frame's worth below empty";
  EXPECT_FALSE(w.spray->IsPlaying());
  w.Step(60);
  const std::string dry = "没水了！ 撇去或降落在水上以补充水分!";
  EXPECT_EQ(Count(log, dry), 1);
  EXPECT_TRUE(w.water->HasLoggedOutOfWater) << "on the fire-fighting level";
  w.water->SetWaterSpray(true);
  EXPECT_FALSE(w.water->IsSpraying);
  EXPECT_EQ(Count(log, dry), 2);
}

// The gauge follows the tank; the read-out shows the freighter's load.
TEST(SpecialMissions, TheGaugeAndTheCargoReadout) {
  SpecialWorld w(9, 3);
  Scene& scene = w.engine.GetScene();
  auto* frame = scene.CreateObject("Frame")->AddComponent<Sprite>();
  frame->SetSize(300, 20);
  auto* bar = scene.CreateObject("Bar", &frame->GetTransform())->AddComponent<Sprite>();
  bar->SetAnchor({.left = {.rel = 0}, .bottom = {.rel = 0}, .right = {.rel = 1}, .top = {.rel = 1}});
  bar->GetGameObject().AddComponent<WaterBarAdjust>()->SelfWidget = bar;
  auto* text = scene.CreateObject("Text")->AddComponent<Label>();
  text->GetGameObject().AddComponent<WaterLabelAdjust>()->SelfLabel = text;
  auto* cargo = scene.CreateObject("Cargo")->AddComponent<Label>();
  cargo->GetGameObject().AddComponent<CargoInformationHandler>()->SelfLabel = cargo;
  struct Case {
    float level;
    const char* text;
    float alpha;
  } cases[] = {{1, "WATER - 100%", 1}, {0.304f, "WATER - 30%", 1}, {0, "WATER - 0%", 1}, {-0.001f, "WATER - 0%", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    w.water->WaterLevel = c.level;
    w.Step(1);
    EXPECT_EQ(text->Text(), c.text);
    EXPECT_FLOAT_EQ(bar->RightAnchor.Relative, c.level);
    EXPECT_FLOAT_EQ(bar->Alpha(), c.alpha);
  }
  w.jeeps->TotalCargo = 2;
  w.jeeps->CargoWeight = 4500.125f;
  w.Step(1);
  EXPECT_EQ(cargo->Text(), "[3AF068]Cargo Information[-]\n\nTotal Units: [55DDDD]2[-]\nWeight: [55DDDD]9000.25[-]");
}

// Where the jeep comes down decides the cargo mission; other levels do not judge it.
TEST(SpecialMissions, JeepDropsByLevelAndLandingDistance) {
  struct Case {
    const char* name;
    int level;
    bool hasJeep;
    float landsFromTarget;
    int cargoAfter;
    bool fails;
    bool success;
  } cases[] = {
      {"no jeep on board", 3, false, 100, 3, false, false},
      {"training keeps its cargo", 0, true, 2000, 3, false, false},
      {"level 3 within 500", 3, true, 499, 2, false, true},
      {"level 3 at 500", 3, true, 500, 2, true, false},
      {"another level is not judged", 5, true, 4000, 2, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SpecialWorld w(9, c.level);
    w.jeeps->JeepObject = [](Scene& s, Transform* parent) {
      GameObject* j = s.CreateObject("Jeep", parent);
      j->AddComponent<JeepDropHandler>();
      return j;
    };
    w.jeeps->SpawnJeep();
    if (!c.hasJeep) {
      w.engine.GetScene().Destroy(w.jeeps->ActiveJeepObject.Get());
      w.Step(1);
    }
    const Vector3 target(1000, 0, 2000);
    w.fm->CurrentTargetDestination = target;
    Log::Capture log;
    w.jeeps->DropJeep();
    EXPECT_EQ(w.jeeps->TotalCargo, c.cargoAfter);
    EXPECT_EQ(w.jeeps->IsJeepDropping, c.hasJeep);
    if (!c.hasJeep) continue;
    EXPECT_EQ(w.jeeps->StoredWantedDropZone, target);
    w.jeeps->OnJeepLanded(target + Vector3(0, 0, c.landsFromTarget));
    EXPECT_FALSE(w.jeeps->IsJeepDropping);
    EXPECT_EQ(w.lm->LastFailureReason == LevelManager::FailureReason::JeepMissed, c.fails);
    EXPECT_EQ(Count(log, "军用货物成功着陆!"), c.success ? 1 : 0);
  }
}
