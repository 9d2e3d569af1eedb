/*
 * Runs lamp components in a headless engine, frame by frame, and reads which lamps are dark. The
 * runway tests build their rows through Runway, whose frame lasts one move of the gap, so a frame
 * count is also a step count. The tower and lamp handler tests make their own objects and use a
 * frame length that divides the period under test. Said gathers log lines, so it has to exist
 * before the action that is expected to warn.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/loop/Engine.h"
#include "platform/render/LensFlare.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Scene.h"
#include "world/LightHandler.h"
#include "world/RunwayLightFlash.h"
#include "world/TowerLightFlash.h"
#include "world/UnlitManager.h"

namespace tv {
namespace {

using Modes = RunwayLightFlash::RunwayModes;
using Lamps = std::set<int>;

// Warnings said while it lives.
struct Said {
  std::vector<std::string> lines;
  // The listener captures this, so a Said must stay where it was built. Being declared after
  // lines, it cannot deliver a message before the vector exists.
  int id = Log::AddListener([this](LogType, std::string_view m) { lines.emplace_back(m); });
  ~Said() { Log::RemoveListener(id); }
  bool Has(const std::string& text) const {
    for (const auto& l : lines)
      if (l.find(text) != std::string::npos) return true;
    return false;
  }
};

// An airport's two rows of `lamps` lamps; one frame is one step of the gap (0.08 s).
struct Runway {
  Engine engine;
  HeadlessDriver driver{engine, 0.08};
  RunwayLightFlash* flash = nullptr;
  std::vector<LensFlare*> left, right;

  // A negative rightLamps means as many as on the left: Runway(12) has 12 and 12, Runway(12, 11)
  // is uneven. The batch stays open until the constructor returns, so rows and gap settings are in
  // place before the create hook.
  explicit Runway(int lamps, int rightLamps = -1, int gaps = 1, int off = 3, const Color* earlyTint = nullptr) {
    Scene& s = engine.GetScene();
    Scene::Batch batch(s);
    GameObject* airport = s.CreateObject("Airport");
    flash = airport->AddComponent<RunwayLightFlash>();
    flash->TotalLightGaps = gaps;
    flash->TotalLightsOff = off;
    for (int i = 0; i < lamps; ++i) left.push_back(s.CreateObject("L")->AddComponent<LensFlare>());
    for (int i = 0; i < (rightLamps < 0 ? lamps : rightLamps); ++i)
      right.push_back(s.CreateObject("R")->AddComponent<LensFlare>());
    for (LensFlare* f : left) flash->LandingLightsLeft.emplace_back(f);
    for (LensFlare* f : right) flash->LandingLightsRight.emplace_back(f);
    if (earlyTint) flash->SetColor(*earlyTint);  // before the component's create hook
  }
  void Steps(int k) { driver.Step(k); }
  // The dark lamps, both rows agreeing.
  Lamps Dark() const {
    Lamps out;
    // Reads the right row at the left row's indices, so the right row must not be the shorter one.
    for (size_t i = 0; i < left.size(); ++i) {
      EXPECT_EQ(left[i]->DisabledDuringPlay, right[i]->DisabledDuringPlay) << i;
      if (left[i]->DisabledDuringPlay) out.insert(static_cast<int>(i));
    }
    return out;
  }
};

TEST(RunwayLights, TheGapTravelsTowardsOrAwayFromTheRunway) {
  struct Case {
    Modes mode;
    int gaps, steps;
    Lamps dark;
  };
  // In Normal the gap starts at lamp steps - 1 and wraps: step 12 covers 11, 0 and 1, and step 13
  // is back at 0. A Reverse lap takes 13 steps because of its rest, so step 15 shows what step 2
  // did. A second gap follows five lamps behind the first, as with 2 and 7 on step 8.
  const Case cases[] = {
      {Modes::Normal, 1, 1, {0, 1, 2}},
      {Modes::Normal, 1, 5, {4, 5, 6}},
      {Modes::Normal, 1, 12, {11, 0, 1}},
      {Modes::Normal, 1, 13, {0, 1, 2}},
      {Modes::Reverse, 1, 1, {0, 1, 2}},
      {Modes::Reverse, 1, 2, {0, 1, 2}},  // the rest step at the wrap
      {Modes::Reverse, 1, 3, {11, 0, 1}},
      {Modes::Reverse, 1, 13, {1, 2, 3}},
      {Modes::Reverse, 1, 15, {0, 1, 2}},
      {Modes::Normal, 2, 5, {4, 5, 6}},  // the second gap waits for six steps of the first
      {Modes::Normal, 2, 6, {0, 1, 2, 5, 6, 7}},
      {Modes::Normal, 2, 8, {2, 3, 4, 7, 8, 9}},
      {Modes::AlwaysOn, 1, 5, {}},
      {Modes::AlwaysOff, 1, 5, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
  };
  for (const Case& c : cases) {
    Runway r(12, -1, c.gaps);
    r.flash->SetRunwayMode(c.mode);
    r.Steps(c.steps);
    EXPECT_EQ(r.Dark(), c.dark) << static_cast<int>(c.mode) << " gaps " << c.gaps << " steps " << c.steps;
  }
}

TEST(RunwayLights, SwitchedOffAndOnTheGapGoesOnWhereItWas) {
  Runway r(12);
  EXPECT_EQ(r.flash->TotalLights, 12);
  // Four steps leave the gap on 3, 4 and 5. The ten frames switched off do not move it, so the
  // next Normal step shows 4, 5 and 6.
  r.Steps(4);
  r.flash->SetRunwayMode(Modes::AlwaysOff);
  r.Steps(10);
  EXPECT_EQ(r.Dark().size(), 12u);
  r.flash->SetRunwayMode(Modes::Normal);
  EXPECT_TRUE(r.Dark().empty());
  r.Steps(1);
  EXPECT_EQ(r.Dark(), (Lamps{4, 5, 6}));
}

TEST(RunwayLights, OddRowsAndGapsNeverReachPastTheRow) {
  {
    // Reverse leaves its gap at position TotalLights; Normal then carries on from there.
    Runway r(12);
    r.flash->SetRunwayMode(Modes::Reverse);
    r.Steps(1);
    r.flash->SetRunwayMode(Modes::Normal);
    r.Steps(1);
    // Position 12 wraps to lamp 0, so this step and the next one, at position 0, darken the same
    // three lamps.
    EXPECT_EQ(r.Dark(), (Lamps{0, 1, 2}));
    r.Steps(1);
    EXPECT_EQ(r.Dark(), (Lamps{0, 1, 2}));
  }
  {
    // A gap longer than the row darkens the row but the lamp behind it.
    Runway r(12, -1, 1, 15);
    r.Steps(3);
    EXPECT_EQ(r.Dark().size(), 11u);
  }
  {
    Runway r(0);
    r.flash->SetRunwayMode(Modes::Normal);
    r.flash->SetColor(Color::White());
    r.Steps(5);
    EXPECT_EQ(r.flash->TotalLights, 0);
  }
}

TEST(RunwayLights, ColourSetEarlyReachesEveryLampAndMismatchedRowsRemoveTheComponent) {
  const Color green(0.1f, 0.9f, 0.2f, 1);
  {
    Runway r(6, -1, 1, 3, &green);
    for (LensFlare* f : r.left) EXPECT_EQ(f->Tint, green);
    for (LensFlare* f : r.right) EXPECT_EQ(f->Tint, green);
    for (LensFlare* f : r.left) EXPECT_EQ(f->MaxDistance, 7000);
  }
  // Listens before the runway is built, because the count warning is logged during construction.
  Said said;
  Runway r(12, 11);
  EXPECT_TRUE(said.Has("The left and right landing light count does not match!"));
  r.Steps(1);
  // Looked up through the scene, since r.flash still points at the removed component.
  EXPECT_EQ(r.engine.GetScene().Find("Airport")->GetComponent<RunwayLightFlash>(), nullptr);
}

TEST(TowerLights, OneLampIsLitAndStepsRoundEveryQuarterSecond) {
  Engine engine;
  HeadlessDriver driver(engine, 0.125);  // two frames a step
  Scene& s = engine.GetScene();
  auto* tower = s.CreateObject("Tower")->AddComponent<TowerLightFlash>();
  std::vector<LensFlare*> lamps;
  for (int i = 0; i < 4; ++i) {
    lamps.push_back(s.CreateObject("Lamp")->AddComponent<LensFlare>());
    lamps.back()->DisabledDuringPlay = i != 0;
    tower->TowerLights.emplace_back(lamps.back());
  }
  auto lit = [&] {
    std::vector<int> on;
    for (int i = 0; i < 4; ++i)
      if (!lamps[static_cast<size_t>(i)]->DisabledDuringPlay) on.push_back(i);
    return on;
  };
  // After the first frame of a pass the previous lamp is still lit: (expected + 3) % 4 gives 3
  // when lamp 0 is next. The second frame completes the quarter second and moves the light. Five
  // passes cover the wrap from 3 to 0.
  for (int expected : {1, 2, 3, 0, 1}) {
    driver.Step(1);
    EXPECT_EQ(lit(), std::vector<int>{(expected + 3) % 4});
    driver.Step(1);
    EXPECT_EQ(lit(), std::vector<int>{expected});
  }
  tower->TowerLights.clear();  // an empty tower steps nothing
  driver.Step(20);
  EXPECT_EQ(tower->CurLight, 1);
}

TEST(LampHandlers, ALampSwitchesBlinksAndTheUnlitLevelReachesItsMaterials) {
  Engine engine;
  HeadlessDriver driver(engine, 0.1);
  Scene& s = engine.GetScene();
  auto* lamp = s.CreateObject("Lamp")->AddComponent<MeshRenderer>(Mesh::CreateBox({1, 1, 1}), nullptr);
  auto* handler = lamp->GetGameObject().AddComponent<LightHandler>();
  handler->SetLight(true);
  EXPECT_FALSE(lamp->Enabled());  // true hides, as the scenes use it
  handler->SetLight(false);
  EXPECT_TRUE(lamp->Enabled());
  // At 0.1 s a frame, five frames make up the 0.5 s period, so the lamp is hidden after five and
  // back after ten.
  handler->SetFlashing(0.5f);
  driver.Step(5);
  EXPECT_FALSE(lamp->Enabled());
  driver.Step(5);
  EXPECT_TRUE(lamp->Enabled());
  handler->SetLight(false);
  driver.Step(20);
  EXPECT_TRUE(lamp->Enabled());

  Said said;
  // With no batch open, the create hook has run and logged by the time AddComponent returns.
  s.CreateObject("Bare")->AddComponent<LightHandler>();
  EXPECT_TRUE(said.Has("Failed to find renderer for LightHandler!"));
  auto* empty = s.CreateObject("No Materials")->AddComponent<UnlitManager>();
  EXPECT_TRUE(said.Has("Attempt to set light levels failed because no lighting materials are set!"));
  EXPECT_EQ(empty->CurLightLevel, 0);

  auto glow = std::make_shared<Material>(Shaders::UnlitFakeLighting);
  UnlitManager* unlit = nullptr;
  {
    Scene::Batch batch(s);  // the materials are listed before it is made, as in the scene
    unlit = s.CreateObject("Unlit")->AddComponent<UnlitManager>();
    unlit->UnlitFakeLightingMats = {glow, nullptr};
  }
  // Creating the manager has already pushed level 1 to the listed material, passing over the null
  // entry.
  EXPECT_EQ(glow->GetFloat("_Lighting"), 1);
  unlit->SetLightLevels(0.7f);
  EXPECT_EQ(glow->GetFloat("_Lighting"), 0.7f);
  // Instance is the manager made last, not the one without materials made before it.
  EXPECT_EQ(UnlitManager::Instance, unlit);
}

}  // namespace
}  // namespace tv
