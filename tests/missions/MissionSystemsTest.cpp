/*
 * Checks the systems a flight relies on, such as water tanks, cargo, fires, markers, cameras and
 * sound, inside a started game. Unlike a full mission, a test here loads no level content: Fly
 * sets the aircraft and the level, then starts the flight directly. What the content would bring,
 * such as a sea or a set of fires, the test builds in the scene and hands to the manager
 * concerned. Results are then read from the managers' public state, after stepping the game where
 * time has to pass.
 */
#include <gtest/gtest.h>

#include <string>

#include "content/aircraft/AircraftBuilder.h"
#include "flight/FlightHandler.h"
#include "flight/FlightManager.h"
#include "missions/FireManager.h"
#include "missions/JeepDropManager.h"
#include "missions/LevelManager.h"
#include "missions/WaterReferences.h"
#include "missions/WaterSprayerManager.h"
#include "persistence/SaveDataManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/render/ParticleSystem.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"
#include "roster/PlaneManager.h"
#include "shell/GameManager.h"
#include "support/GameHarness.h"
#include "ui/MenuScreenManager.h"
#include "ui/MessageLogManager.h"
#include "ui/MessagePopupHandler.h"
#include "ui/RespawnButtonManager.h"
#include "ui/SoundManager.h"
#include "views/CameraFollow.h"
#include "views/MinimapManager.h"
#include "world/SkyboxManager.h"

using namespace tv;

namespace {
// Walks up the parents from the node itself, so a node counts as below itself. A null node gives
// false, which lets callers pass a reference that may be empty.
bool IsBelow(const GameObject* node, const GameObject& ancestor) {
  for (const Transform* t = node ? &node->GetTransform() : nullptr; t; t = t->Parent())
    if (&t->GetGameObject() == &ancestor) return true;
  return false;
}

class MissionSystemsTest : public testing::Test {
 protected:
  void SetUp() override {
    Log::SetEcho(false);
    ASSERT_TRUE(game.Start());
    fm = FlightManager::Instance;
    lm = LevelManager::Instance;
    sdm = SaveDataManager::Instance;
    planes = PlaneManager::Instance;
  }
  void TearDown() override { Log::SetEcho(true); }
  // A flight of `plane` on `level` started the way the mission loader hands it over.
  void Fly(int plane, int level) {
    planes->CurrentPlane = plane;
    lm->ActiveLevelID = level;
    fm->StartLevel();
  }
  // The plane ID is the index into FlightHandlerList; it is not range-checked.
  GameObject& Aircraft(int id) { return fm->FlightHandlerList[static_cast<size_t>(id)]->GetGameObject(); }

  GameHarness game;
  FlightManager* fm = nullptr;
  LevelManager* lm = nullptr;
  SaveDataManager* sdm = nullptr;
  PlaneManager* planes = nullptr;
};
}  // namespace

TEST_F(MissionSystemsTest, TheGameSceneHoldsWhatTheFlightCalls) {
  ASSERT_NE(SkyboxManager::Instance, nullptr);
  EXPECT_EQ(SkyboxManager::Instance->CurrentWeatherState, SkyboxManager::WeatherStates::Sunny);
  ASSERT_NE(MinimapManager::Instance, nullptr);
  EXPECT_EQ(MinimapManager::Instance->Markers.size(), static_cast<size_t>(MinimapManager::MarkerTypeCount));

  // The water bombers' sprays and the freighter's release point are their own.
  WaterSprayerManager* water = WaterSprayerManager::Instance;
  ASSERT_NE(water, nullptr);
  ASSERT_EQ(water->WaterData.size(), 2u);
  // A spray hung under the wrong aircraft would stay behind when its bomber flies off, so each one
  // is traced up to the plane its entry names.
  for (const auto& d : water->WaterData) {
    EXPECT_TRUE(d.PlaneID == 2 || d.PlaneID == 7) << d.PlaneID;
    ASSERT_TRUE(d.WaterSprayParticles);
    EXPECT_TRUE(IsBelow(&d.WaterSprayParticles->GetGameObject(), Aircraft(d.PlaneID)));
  }
  // Aircraft 9 carries the jeep and no water; -1 is the answer for a plane without a tank.
  EXPECT_EQ(water->GetWaterIDByPlane(9), -1);
  ASSERT_NE(JeepDropManager::Instance, nullptr);
  EXPECT_TRUE(IsBelow(JeepDropManager::Instance->JeepSpawnPos.Get(), Aircraft(9)));

  ASSERT_NE(RespawnButtonManager::Instance, nullptr);
  GameObject* respawn = RespawnButtonManager::Instance->RespawnButton.Get();
  ASSERT_NE(respawn, nullptr);
  EXPECT_FALSE(respawn->ActiveSelf());
  GameObject* hud =
      MenuScreenManager::Instance->ScreenObjects[static_cast<size_t>(MenuScreenManager::ScreenNames::Ingame)].Get();
  // Being below the display's object ties the button to it: when the display is switched off, the
  // button disappears too.
  EXPECT_TRUE(IsBelow(respawn, *hud)) << "on the head-up display";
  EXPECT_NE(MenuScreenManager::Instance->MainMap->GetComponent<WaterReferences>(), nullptr);
}

TEST_F(MissionSystemsTest, TheFreightersJeepFallsFromUnderItsBelly) {
  Fly(9, 1);
  JeepDropManager* jeeps = JeepDropManager::Instance;
  // The jeep is there from the start of the flight but inactive, so the drop merely has to place
  // it and switch it on.
  GameObject* jeep = jeeps->ActiveJeepObject.Get();
  ASSERT_NE(jeep, nullptr);
  EXPECT_FALSE(jeep->ActiveSelf());
  EXPECT_NE(jeep->GetComponent<Rigidbody>(), nullptr);
  EXPECT_NE(jeep->GetComponent<JeepDropHandler>(), nullptr);
  EXPECT_NE(jeep->GetComponent<Collider>(), nullptr);
  game.Step(2);
  fm->FlightHandlerList[9]->ToggleSpecial();
  EXPECT_TRUE(jeep->ActiveSelf());
  EXPECT_TRUE(jeeps->IsJeepDropping);
  EXPECT_EQ(jeeps->TotalCargo, 2);
  // Compared before another step, while the jeep has had no time to fall away from the release
  // point.
  EXPECT_LT(Vector3::Distance(jeep->GetTransform().Position(), jeeps->JeepSpawnPos->GetTransform().Position()), 0.01f);
  // Leaving the level takes the jeep away with it.
  jeeps->CleanupJeep();
  // The reference to the jeep is examined one step after the cleanup.
  game.Step(1);
  EXPECT_FALSE(jeeps->ActiveJeepObject);
  EXPECT_FALSE(jeeps->IsJeepDropping);
}

TEST_F(MissionSystemsTest, WaterIsSolidOnlyUntilACrash) {
  auto* refs = MenuScreenManager::Instance->MainMap->GetComponent<WaterReferences>();
  ASSERT_NE(refs, nullptr);
  GameObject* sea =
      game.GetEngine().GetScene().CreateObject("Sea", &MenuScreenManager::Instance->MainMap->GetTransform());
  auto* surface = sea->AddComponent<BoxCollider>(Vector3(100, 1, 100));
  // Water colliders are known to the game through this list, so the test's sea has to be entered
  // by hand before SetWaterTriggerMode can reach it.
  refs->WaterColliders.emplace_back(surface);
  lm->SetWaterTriggerMode(false);
  EXPECT_FALSE(surface->IsTrigger()) << "solid for a seaplane";
  lm->SetWaterTriggerMode(true);
  EXPECT_TRUE(surface->IsTrigger());
  // Back to solid before the flight, so that the trigger seen after the crash can only come from
  // what follows. A trigger reports contact without blocking, which is how the wreck gets through.
  lm->SetWaterTriggerMode(false);
  Fly(2, 1);
  fm->OnCrashed(FlightManager::CrashTypes::Other);
  EXPECT_TRUE(surface->IsTrigger()) << "a wreck sinks through the water";
  EXPECT_TRUE(RespawnButtonManager::Instance->RespawnButton->ActiveSelf());
}

TEST_F(MissionSystemsTest, AFlightStartedAsItsAircraftAppearsIsNotFrozen) {
  fm->StartPosition = {0, 30, 0};
  // No step may come between switching the aircraft on and starting the flight. The aircraft's own
  // first frame then runs after StartLevel, and it must not make the body kinematic again or take
  // its gravity away.
  Aircraft(0).SetActive(true);
  Fly(0, 1);  // in the same frame, before the aircraft's own first frame
  game.Step(5);
  Rigidbody* body = fm->CurrentFlightHandler()->SelfRigidbody.Get();
  EXPECT_FALSE(body->IsKinematic());
  EXPECT_TRUE(body->UseGravity());
}

TEST_F(MissionSystemsTest, QualitySetsTheChaseCamerasFarClip) {
  ASSERT_NE(CameraFollow::Instance, nullptr);
  Camera* view = CameraFollow::Instance->SelfCamera.Get();
  ASSERT_NE(view, nullptr);
  struct Case {
    QualityLevels q;
    float far;
  } cases[] = {{QualityLevels::Low, 10000}, {QualityLevels::Mid, 17500}, {QualityLevels::High, 50000}};
  for (const Case& c : cases) {
    sdm->PlayerSettings.QualityLevel = c.q;
    // Writing the setting alone is not enough; this call carries it over to the camera, so it
    // follows each change.
    fm->QualitySettingsChanged();
    EXPECT_FLOAT_EQ(view->FarClipPlane, c.far) << static_cast<int>(c.q);
  }
}

TEST_F(MissionSystemsTest, TheTankRefillsWithANoticeAtMostEveryFewSeconds) {
  WaterSprayerManager* water = WaterSprayerManager::Instance;
  // The level runs from 0 to 1, so the tank starts a fifth full: 0.2, then 0.3 and 0.4 after two
  // refills of half a second.
  water->WaterLevel = 0.2f;
  auto logged = [](const std::string& prefix) {
    int n = 0;
    // rfind with position 0 looks for the prefix at the start of the message and nowhere else; the
    // comparison adds 1 or 0. The text searched for means "water level: ".
    for (const auto& m : MessageLogManager::Instance->Messages) n += m.Message.rfind(prefix, 0) == 0;
    return n;
  };
  water->CollectWater(0);
  // The refill divides by the frame time, as the sum below shows, so a frame of length zero must
  // be turned away first.
  EXPECT_FLOAT_EQ(water->WaterLevel, 0.2f) << "a frame without time collects nothing";
  water->CollectWater(0.5f);  // 0.05 / 0.5 = a tenth of a tank
  EXPECT_NEAR(water->WaterLevel, 0.3f, 1e-5f);
  water->CollectWater(0.5f);
  EXPECT_NEAR(water->WaterLevel, 0.4f, 1e-5f);
  EXPECT_EQ(logged("水位: "), 1) << "the second refill within 5 s is silent";
  EXPECT_EQ(logged("水位: 30%"), 1);
  water->CollectWater(0.5f);
  // The field does not hold an elapsed time, whatever its name suggests. It reads 5 here although
  // the test has not stepped the game, and 10 after the second notice: it goes up by 5 with a
  // notice and stays put when a refill is silent.
  EXPECT_FLOAT_EQ(water->TimeSinceLastCollectMessage, 5);
  // Just over five seconds at 60 steps a second, enough for the next refill to be announced again.
  game.Step(static_cast<int>(5.1 * 60));
  water->CollectWater(0.01f);
  // The level stops at exactly 1, a full tank, and the notice reports 100%.
  EXPECT_FLOAT_EQ(water->WaterLevel, 1);
  EXPECT_EQ(logged("水位: 100%"), 1);
  EXPECT_FLOAT_EQ(water->TimeSinceLastCollectMessage, 10);
}

TEST_F(MissionSystemsTest, FadesRiseFallAndGiveWayToTheNextRequest) {
  SoundManager* sound = SoundManager::Instance;
  using S = SoundManager::SoundList;
  using D = SoundManager::Directions;
  auto* src = game.GetEngine().GetScene().CreateObject("Spray Source")->AddComponent<AudioSource>();
  src->SetClip(AudioClip::SynthesizeNoise("Spray", 2.0f));
  // Replaces the game's own sources with empty references and fills in one slot, so the fades act
  // on a source the test can watch.
  sound->SourceList.assign(SoundManager::SoundCount, Ref<AudioSource>());
  sound->SourceList[static_cast<size_t>(S::WaterSpray)] = src;

  sound->FadeOutAudio(S::WaterSpray, true);
  EXPECT_EQ(sound->GetWantedFadeDirection(S::WaterSpray), D::None) << "nothing to fade out";
  sound->FadeInAudio(S::WaterSpray, 1, 1, true);
  EXPECT_TRUE(src->IsPlaying());
  EXPECT_TRUE(src->Loop());
  EXPECT_EQ(sound->GetWantedFadeDirection(S::WaterSpray), D::In);
  game.Step(60);  // one second of real time
  // The volume moves by about 0.3 a second in either direction. So 60 steps reach 0.3, 30 steps of
  // fading out come down to 0.15, and 30 steps of fading in bring it back to 0.3.
  EXPECT_NEAR(src->Volume(), 0.3f, 0.02f);
  // Fading out from there: it comes down from the volume it reached, then stops.
  sound->FadeOutAudio(S::WaterSpray, true);
  game.Step(30);
  EXPECT_NEAR(src->Volume(), 0.15f, 0.02f);
  sound->FadeInAudio(S::WaterSpray, 1, 1, true);
  game.Step(30);
  // Had the fade-out kept running beside the new fade-in, the two would have cancelled out and the
  // volume would have stayed near 0.15.
  EXPECT_NEAR(src->Volume(), 0.3f, 0.02f) << "the earlier fade-out gave way";
  sound->FadeOutAudio(S::WaterSpray, true);
  // From 0.3 the fade needs about one second; two leave room for it to reach zero and stop the
  // source.
  game.Step(120);
  EXPECT_FLOAT_EQ(src->Volume(), 0);
  EXPECT_FALSE(src->IsPlaying());
  EXPECT_EQ(sound->GetWantedFadeDirection(S::WaterSpray), D::None);
  // A plain play cancels a fade in progress.
  sound->FadeInAudio(S::WaterSpray, 1, 1, true);
  sound->PlaySound(S::WaterSpray, 1, 0.5f, false);
  game.Step(30);
  // A fade-in still at work would have moved the volume away from 0.5 during these 30 steps.
  EXPECT_FLOAT_EQ(src->Volume(), 0.5f);
}

TEST_F(MissionSystemsTest, RadioChatterFollowsTheSetting) {
  SoundManager* sound = SoundManager::Instance;
  // Counts how many of the ten chatter sounds are playing. It adds to the number of the first one,
  // so the ten must stay next to each other in SoundList.
  auto anyChatter = [&] {
    int playing = 0;
    for (int i = 0; i < 10; ++i)
      playing += sound->IsSoundPlaying(
          static_cast<SoundManager::SoundList>(static_cast<int>(SoundManager::SoundList::RadioChatter1) + i));
    return playing;
  };
  sdm->PlayerSettings.RadioChatterEnabled = false;
  sound->PlayChatter();
  EXPECT_EQ(anyChatter(), 0);
  sdm->PlayerSettings.RadioChatterEnabled = true;
  sound->PlayChatter();
  // The chatter is one clip at a time, so exactly one of the ten plays.
  EXPECT_EQ(anyChatter(), 1);
  sound->StopChatter();
  EXPECT_EQ(anyChatter(), 0);
}

TEST_F(MissionSystemsTest, FireFightingLeadsFromTheNearestFireToTheNext) {
  Scene& scene = game.GetEngine().GetScene();
  // The fire-fighting level brings its fire manager with its fires.
  FireManager* fires = scene.CreateObject("Fires")->AddComponent<FireManager>();
  ASSERT_EQ(FireManager::Instance, fires);
  // Fires 1 and 2 are equally near the aircraft: the lower ID leads.
  const Vector3 from = fm->FlightHandlerList[7]->SelfRigidbody->Position();
  // Fire 0 is 3000 away, fires 1 and 2 are 1000 away on either side. The expected order is
  // therefore 1, then 2, then 0.
  const Vector3 at[] = {from + Vector3(0, 0, 3000), from + Vector3(1000, 0, 0), from + Vector3(-1000, 0, 0)};
  for (const Vector3& p : at) {
    GameObject* f = scene.CreateObject("Fire");
    f->GetTransform().SetPosition(p);
    // Put out to begin with, so that finding them burning later proves the start of the flight lit
    // them.
    f->SetActive(false);
    fires->FireList.emplace_back(f);
  }
  using M = MinimapManager;
  MinimapManager* map = MinimapManager::Instance;
  // Also checks that a single waypoint is marked. Without a marker it returns a point where no
  // fire stands, so the comparison fails instead of following a null pointer.
  auto target = [&] {
    EXPECT_EQ(map->MarkerCount(M::MarkerType::Waypoint), 1);
    const M::MarkerData* m = map->GetMarker(M::MarkerType::Waypoint, 0);
    return m ? m->Location : Vector3(-1, -1, -1);
  };
  Fly(7, 7);
  for (auto& f : fires->FireList) EXPECT_TRUE(f->ActiveSelf()) << "every fire burns at the start";
  EXPECT_EQ(target(), at[1]);
  EXPECT_EQ(fm->CurrentTargetDestination, at[1]) << "the arrow leads to the marked fire";
  const M::MarkerData* mark = map->GetMarker(M::MarkerType::Waypoint, 0);
  ASSERT_NE(mark, nullptr);
  EXPECT_TRUE(mark->AlwaysVisible);
  EXPECT_EQ(mark->Color, Color(1, 0, 0, 1));

  // The second call hits a fire that is already out and must change neither the count nor the next
  // target.
  fires->FirePutOut(1);
  fires->FirePutOut(1);
  EXPECT_EQ(fires->TotalFiresPutOut, 1) << "a fire goes out once";
  EXPECT_FALSE(fires->FireList[1]->ActiveSelf());
  EXPECT_EQ(target(), at[2]);
  EXPECT_EQ(MessageLogManager::Instance->Messages.back().Message, "火被扑灭!");
  fires->FirePutOut(2);
  fires->FirePutOut(0);
  EXPECT_TRUE(fires->HasAllFiresBeenPutOut());
  // With the last fire out, the waypoint goes and the landing zone takes its place, so the map
  // never points at a dead fire.
  EXPECT_EQ(map->MarkerCount(M::MarkerType::Waypoint), 0);
  // Then home: the destination airport is lit, marked and the way there shown.
  GameObject* home = lm->Levels[7].DestinationAirport.at(0).Obj.Get();
  ASSERT_NE(home, nullptr);
  EXPECT_TRUE(home->ActiveSelf());
  ASSERT_EQ(map->MarkerCount(M::MarkerType::LandingZone), 1);
  EXPECT_EQ(map->GetMarker(M::MarkerType::LandingZone, 0)->Location, home->GetTransform().Position());
  EXPECT_EQ(fm->CurrentTargetDestination, home->GetTransform().Position());
  // The next flight lights them all again.
  Fly(7, 7);
  EXPECT_EQ(fires->TotalFiresPutOut, 0);
  for (auto& f : fires->FireList) EXPECT_TRUE(f->ActiveSelf());
}
