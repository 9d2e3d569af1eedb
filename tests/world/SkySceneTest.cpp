/*
 * Starts the whole game through GameHarness and checks that the built scene is wired as the sky,
 * lamp and wiper components need it. Objects are reached through manager instances or by names
 * made from content data, such as an airport's ID and a runway's index. The tests read the scene
 * as it stands after the start and step no frames themselves, so what they check must already hold
 * at that point.
 */
#include <gtest/gtest.h>

#include <string>

#include "flight/FlightHandler.h"
#include "flight/FlightManager.h"
#include "missions/RunwayData.h"
#include "platform/core/Log.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/render/LensFlare.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Layers.h"
#include "platform/scene/Transform.h"
#include "shell/GameManager.h"
#include "support/GameHarness.h"
#include "world/RunwayLightFlash.h"
#include "world/SetWindscreenWipers.h"
#include "world/SkyboxManager.h"
#include "world/SkyboxRotationCopy.h"
#include "world/TowerLightFlash.h"
#include "world/WindscreenWiperManager.h"

namespace tv {
namespace {

// Looks at direct children only and returns the first exact match, so "Runway_1" does not find
// "Runway_10". Null means there is no such child, and callers assert on that before going on.
GameObject* ChildNamed(GameObject& parent, const std::string& name) {
  for (Transform* c : parent.GetTransform().Children())
    if (c->GetGameObject().Name() == name) return &c->GetGameObject();
  return nullptr;
}

class SkyScene : public testing::Test {
 protected:
  void SetUp() override {
    Log::SetEcho(false);
    // A fatal failure in SetUp keeps the test body from running, so the bodies can rely on a
    // started game. TearDown still runs and restores the echo.
    ASSERT_TRUE(game.Start());
  }
  void TearDown() override { Log::SetEcho(true); }
  GameHarness game;
};

TEST_F(SkyScene, TheDomeDrawsUnderTheWorldThroughItsOwnCamera) {
  SkyboxManager* sky = SkyboxManager::Instance;
  ASSERT_TRUE(sky);
  GameObject& dome = sky->GetGameObject();
  EXPECT_EQ(dome.Layer(), Layers::NameToLayer("Sky"));
  ASSERT_TRUE(sky->CachedMaterial);
  EXPECT_EQ(sky->CachedMaterial->ShaderName(), SkyboxManager::ShaderName);
  ASSERT_TRUE(dome.GetComponent<Rigidbody>());
  EXPECT_TRUE(dome.GetComponent<Rigidbody>()->IsKinematic());
  EXPECT_TRUE(sky->CachedMaterial->GetTexture("_MainTex"));  // the menu sky from the bake
  ASSERT_EQ(sky->RealtimeLights.size(), 2u);
  for (const auto& l : sky->RealtimeLights) EXPECT_TRUE(l.LightObj);
  EXPECT_TRUE(sky->RainWorld && sky->Lightning && sky->RoadAtlas);

  Camera* world = GameManager::Instance->PrimaryCamera.Get();
  ASSERT_TRUE(world);
  auto* copy = game.GetEngine().GetScene().FindComponent<SkyboxRotationCopy>();
  ASSERT_TRUE(copy);
  auto* skyCam = copy->GetComponent<Camera>();
  ASSERT_TRUE(skyCam);
  EXPECT_EQ(copy->PrimaryGameCamera.Get(), world);
  // The lower depth draws the sky camera first. The world camera then clears depth but not colour,
  // so the dome stays visible behind the world, and the two culling masks keep the dome from being
  // drawn a second time.
  EXPECT_LT(skyCam->Depth, world->Depth);
  EXPECT_EQ(skyCam->CullingMask, Layers::Mask(dome.Layer()));
  EXPECT_EQ(world->CullingMask & Layers::Mask(dome.Layer()), 0u);
  EXPECT_EQ(world->ClearFlags, Camera::ClearMode::DepthOnly);
  // Small things end at 2000 on the world camera.
  EXPECT_EQ(world->LayerCullDistance(Layers::NameToLayer("Default")), 2000);
  EXPECT_EQ(world->LayerCullDistance(Layers::NameToLayer("Buildings")), 2000);
  EXPECT_EQ(world->LayerCullDistance(Layers::NameToLayer("Terrain")), world->FarClipPlane);
}

TEST_F(SkyScene, EveryRunwayHasItsTwoRowsAndEveryAirportItsBeacon) {
  Scene& scene = game.GetEngine().GetScene();
  const int lamps = Layers::NameToLayer("Lamps");
  ASSERT_GE(lamps, 0);
  for (const AirportSiteData& site : game.Content().Airports) {
    // An airport may be switched off at this point, so the search has to include inactive objects.
    GameObject* airport = scene.FindIncludingInactive("Airport_" + std::to_string(site.ID));
    ASSERT_TRUE(airport) << site.ID;
    for (size_t i = 0; i < site.Runways.size(); ++i) {
      GameObject* rows = ChildNamed(*airport, "Lamps_" + std::to_string(i));
      ASSERT_TRUE(rows) << site.ID << " " << i;
      auto* flash = rows->GetComponent<RunwayLightFlash>();
      ASSERT_TRUE(flash);
      // The lamp count comes from the content data. It must be at least one, because front() and
      // back() below need a row that is not empty.
      EXPECT_EQ(flash->TotalLights, site.Runways[i].Lamps);
      for (const auto& f : flash->LandingLightsLeft) EXPECT_EQ(f->GetGameObject().Layer(), lamps);
      // Lamp 0 of each row stands at the forward threshold, the row running with the take-off.
      const RunwaySiteData& r = site.Runways[i];
      const Vector3 first = flash->LandingLightsLeft.front()->GetTransform().Position();
      const Vector3 last = flash->LandingLightsLeft.back()->GetTransform().Position();
      GameObject* runway = ChildNamed(*airport, "Runway_" + std::to_string(i));
      ASSERT_TRUE(runway);
      auto* data = runway->GetComponent<RunwayData>();
      ASSERT_TRUE(data && data->SpawnPosFwd);
      const Vector3 spawn = data->SpawnPosFwd->GetTransform().Position();
      // Comparing both ends with the forward spawn point fixes the direction of the row. A row
      // built backwards would have the right length but its last lamp nearer to the spawn.
      EXPECT_LT((first - spawn).Magnitude(), (last - spawn).Magnitude()) << site.ID << " " << i;
      EXPECT_NEAR((first - last).Magnitude(), r.Length, 1);
      EXPECT_EQ(data->RunwayLightHandler.Get(), flash);
    }
    GameObject* tower = ChildNamed(*airport, "Tower");
    ASSERT_TRUE(tower) << site.ID;
    auto* beacon = tower->GetComponent<TowerLightFlash>();
    ASSERT_TRUE(beacon);
    ASSERT_EQ(beacon->TowerLights.size(), 4u);
    int lit = 0;
    for (const auto& f : beacon->TowerLights) lit += !f->DisabledDuringPlay;
    // Exactly one lamp must be lit whichever lamp the beacon has reached, so the test does not
    // depend on how many steps it has made.
    EXPECT_EQ(lit, 1);
  }
}

TEST_F(SkyScene, EveryAircraftCarriesWipersThatWakeOnlyInFlight) {
  FlightManager* fm = FlightManager::Instance;
  ASSERT_TRUE(fm);
  int built = 0;
  for (const auto& ref : fm->FlightHandlerList) {
    FlightHandler* fh = ref.Get();
    // Empty entries in the list are passed over. The count of built aircraft makes sure the loop
    // has checked at least one.
    if (!fh) continue;
    GameObject* wipers = ChildNamed(fh->GetGameObject(), "Wipers");
    ASSERT_TRUE(wipers);
    auto* manager = wipers->GetComponent<WindscreenWiperManager>();
    ASSERT_TRUE(manager);
    EXPECT_EQ(manager->WindScreenWipers.size(), 2u);
    EXPECT_FALSE(wipers->ActiveSelf());
    ++built;
  }
  EXPECT_GT(built, 0);
  // The wiper objects are inactive, so no manager has claimed Instance yet even though each
  // aircraft carries one.
  EXPECT_EQ(WindscreenWiperManager::Instance, nullptr);
  ASSERT_TRUE(game.GetEngine().GetScene().FindComponent<SetWindscreenWipers>(true));
}

}  // namespace
}  // namespace tv
