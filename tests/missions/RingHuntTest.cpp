/*
 * Plays the ring hunt through a started game: which rings a free flight places, what collecting
 * one does, what the progress popup shows, and how it treats the pause. The tests work on the
 * game's shared manager instances, which SetUp fetches once the game runs. Most set a total and a
 * candidate list, place rings from them and then read the managers back. The last one instead
 * moves an aircraft through a star and a ring step by step.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "content/scene/CollectableObjects.h"
#include "flight/FlightHandler.h"
#include "flight/FlightManager.h"
#include "missions/CollectableHandler.h"
#include "missions/LevelManager.h"
#include "missions/RingPopupHandler.h"
#include "persistence/SaveDataManager.h"
#include "platform/core/Log.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Sprite.h"
#include "roster/PlaneManager.h"
#include "shell/GameManager.h"
#include "support/GameHarness.h"
#include "ui/MessageLogManager.h"
#include "ui/MessagePopupHandler.h"
#include "views/MinimapManager.h"

using namespace tv;

namespace {
using M = MinimapManager;
// Placement depends on the kind of level, so SetUp asserts that this ID really is a free flight
// before a test relies on it.
constexpr int kFreeFlight = 4;

class RingHuntTest : public testing::Test {
 protected:
  void SetUp() override {
    Log::SetEcho(false);
    // The game has to be started before the instances below are read. A failed assertion here or
    // below skips the test body, so the tests can use the three pointers unchecked.
    ASSERT_TRUE(game.Start());
    lm = LevelManager::Instance;
    sdm = SaveDataManager::Instance;
    map = MinimapManager::Instance;
    ASSERT_TRUE(lm && sdm && map && RingPopupHandler::Instance && MessagePopupHandler::Instance);
    ASSERT_TRUE(lm->IsLevelFreeFlight(kFreeFlight));
  }
  // Runs even when SetUp stops at a failed assertion, so the echo does not stay off for later
  // tests in the process.
  void TearDown() override { Log::SetEcho(true); }

  // Candidates 0, 1, 2 … along x, so a drawn position tells which candidate it was.
  void Candidates(int count) {
    // Placement drops the candidates it does not draw, so the list is rebuilt from empty rather
    // than added to.
    lm->CollectableRingPositions.clear();
    for (int i = 0; i < count; ++i) lm->CollectableRingPositions.push_back({1000.0f * static_cast<float>(i), 800, 0});
  }
  // Starts a fresh placement as if the given number of rings had been collected: 97 leaves 3 to
  // place. The old rings and markers go first, and the total and level are set before the
  // placement that reads them. The candidate list is left alone, so a second call draws from what
  // the first one kept.
  void PlaceFor(int collected) {
    for (const auto& r : lm->CollectableRings)
      if (r) game.GetEngine().GetScene().Destroy(r.Get());
    lm->CollectableRings.clear();
    map->ClearMarkers(M::MarkerType::Collectable);
    sdm->PlayerAnalytics.TotalRingsCollected = collected;
    lm->ActiveLevelID = kFreeFlight;
    lm->PlaceRingsForLevel();
  }
  // Asking for a ring that was not placed throws from at(), which fails the test instead of
  // reading past the list.
  CollectableHandler* Ring(size_t i) { return lm->CollectableRings.at(i)->GetComponent<CollectableHandler>(); }

  GameHarness game;
  // Borrowed from the running game and set in SetUp; the fixture does not own them.
  LevelManager* lm = nullptr;
  SaveDataManager* sdm = nullptr;
  MinimapManager* map = nullptr;
};
}  // namespace

// A free flight places the rings still to collect, from candidates drawn without repeats; the
// candidates not drawn are gone for the rest of the run.
TEST_F(RingHuntTest, PlacementDrawsTheRingsStillToCollect) {
  struct Case {
    // The expected rings are the smaller of the candidates and 100 minus the collected: 100 - 97 =
    // 3 out of 250, but all 10 when 100 are wanted and only 10 exist.
    int candidates, collected, rings;
  } cases[] = {{250, 97, 3}, {250, 100, 0}, {10, 0, 10}, {0, 50, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.candidates << " candidates, " << c.collected << " collected");
    Candidates(c.candidates);
    PlaceFor(c.collected);
    ASSERT_EQ(lm->CollectableRings.size(), static_cast<size_t>(c.rings));
    EXPECT_EQ(map->MarkerCount(M::MarkerType::Collectable), c.rings);
    EXPECT_EQ(lm->CollectableRingPositions.size(), static_cast<size_t>(c.rings)) << "the rest are dropped";
    for (int i = 0; i < c.rings; ++i) {
      CollectableHandler* ring = Ring(static_cast<size_t>(i));
      // Ring IDs count up from 0 in each placement, whatever total was collected before and
      // whichever candidates were drawn.
      EXPECT_EQ(ring->RingID, i);
      const M::MarkerData* marker = map->GetMarker(M::MarkerType::Collectable, ring->MarkerID);
      ASSERT_NE(marker, nullptr);
      EXPECT_EQ(marker->Sprite, M::MarkerSprites::GoldRing);
      EXPECT_EQ(marker->Location, ring->GetTransform().Position());
      EXPECT_EQ(ring->GetGameObject().GetTransform().Parent()->GetGameObject().Name(), "Ring Container");
    }
  }
  // A later free flight draws from the survivors only.
  Candidates(20);
  // With 95 collected, 5 of the 20 candidates are drawn and 15 dropped. The placement for 97 below
  // then needs 3 and must find them among those 5.
  PlaceFor(95);
  // Positions are copied out because the next PlaceFor destroys the rings they come from.
  std::vector<Vector3> first;
  for (size_t i = 0; i < 5; ++i) first.push_back(Ring(i)->GetTransform().Position());
  PlaceFor(97);
  ASSERT_EQ(lm->CollectableRings.size(), 3u);
  for (size_t i = 0; i < 3; ++i)
    EXPECT_NE(std::find(first.begin(), first.end(), Ring(i)->GetTransform().Position()), first.end());
  // Another kind of mission has no rings and no ring markers.
  map->CreateMarker(M::MarkerType::Collectable, {});
  // The marker created just above has no ring behind it, so a count of 0 shows that placement
  // clears ring markers even on a level that places none.
  lm->ActiveLevelID = 1;
  lm->PlaceRingsForLevel();
  EXPECT_EQ(map->MarkerCount(M::MarkerType::Collectable), 0);
}

// Each ring counts, is saved and logged; the totals of 1, 25, 50, 75 and 100 show the progress
// and their notice and pay their reward, once.
TEST_F(RingHuntTest, EveryRingCountsAndTheQuartersPay) {
  struct Case {
    // Total before the ring is collected, so 24 tests the 25th ring.
    int before;
    bool notice;
    const char* title;
    // The gain from this one ring, not the balance.
    int coins;
    bool aircraft5;
  } cases[] = {
      {0, true, "免费飞机金环", 0, false},      {1, false, "", 0, false},
      {24, true, "25 环已收集!", 30000, false}, {25, false, "", 0, false},
      {49, true, "50 环已收集!", 75000, false}, {74, true, "75 环已收集!", 150000, false},
      {99, true, "100 环已收集!", 0, true},
  };
  // The list is filled once for all cases, so they must stay in rising order. The first placement
  // cuts the 250 to 100, the next to 99, then 76, 75, 51, 26 and finally 1, which is just enough
  // each time. A lower total after a higher one would want more rings than there are candidates
  // left.
  Candidates(250);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "ring " << c.before + 1);
    PlaceFor(c.before);
    ASSERT_FALSE(lm->CollectableRings.empty());
    CollectableHandler* ring = Ring(0);
    // Coins and aircraft carry over from case to case, so both are read before the collect and
    // compared afterwards.
    const int coins = sdm->CoinInfo;
    const bool owned5 = PlaneManager::Instance->DoesOwnPlane(5);
    // A notice left open by an earlier case would make this ring seem to have raised one.
    MessagePopupHandler::Instance->Close();
    ring->Collect();
    EXPECT_FALSE(ring->GetGameObject().ActiveSelf());
    EXPECT_EQ(sdm->PlayerAnalytics.TotalRingsCollected, c.before + 1);
    EXPECT_EQ(MessageLogManager::Instance->Messages.back().Message,
              "圆环已收集! (" + std::to_string(c.before + 1) + " / 100)");
    // The marker is switched to the disabled state and not removed, so it must still be found by
    // its ID.
    EXPECT_EQ(map->GetMarker(M::MarkerType::Collectable, ring->MarkerID)->State, M::MarkerStates::Disabled);
    EXPECT_EQ(RingPopupHandler::Instance->IsShowing(), c.notice);
    EXPECT_EQ(GameManager::Instance->IsPaused, c.notice) << "the progress waits for the player";
    EXPECT_EQ(MessagePopupHandler::Instance->IsShowing(), c.notice);
    // Without a notice the title is not compared, since the label may still hold an older text.
    if (c.notice) { EXPECT_EQ(MessagePopupHandler::Instance->MessageTitleLabel->Text(), c.title); }
    // Read while the notice is still open: the reward is paid by Collect itself and not by closing
    // the popup.
    EXPECT_EQ(sdm->CoinInfo - coins, c.coins);
    EXPECT_EQ(PlaneManager::Instance->DoesOwnPlane(5), c.aircraft5 || owned5);
    // A second contact with the same ring changes nothing.
    ring->Collect();
    EXPECT_EQ(sdm->PlayerAnalytics.TotalRingsCollected, c.before + 1);
    // Closing gives up the pause that the notice took, so the next case starts unpaused.
    RingPopupHandler::Instance->Close();
    EXPECT_FALSE(GameManager::Instance->IsPaused);
  }
}

// The progress shows the total against each quarter, ticked once earned.
TEST_F(RingHuntTest, TheProgressPopupReadsTheTotal) {
  RingPopupHandler* popup = RingPopupHandler::Instance;
  // 57 lies between the second and third quarter: the first two are earned and their counts stop
  // at 25 and 50, while the others show 57 against 75 and 100.
  sdm->PlayerAnalytics.TotalRingsCollected = 57;
  popup->UpdateRingStats();
  const char* counts[] = {"25 / 25", "50 / 50", "57 / 75", "57 / 100"};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(popup->TotalRingLabels[static_cast<size_t>(i)]->Text(), counts[i]);
    EXPECT_EQ(popup->EarnedLabels[static_cast<size_t>(i)]->Text(), i < 2 ? "Earned!" : "Not yet earned");
    EXPECT_EQ(popup->Checkmarks[static_cast<size_t>(i)]->Enabled(), i < 2);
    EXPECT_EQ(popup->ProgressBarCheckpointInner[static_cast<size_t>(i)]->SpriteName(),
              i < 2 ? popup->ProgressBarTickSpriteName : popup->ProgressBarCrossSpriteName);
  }
  // The bar's right edge is the share of all 100 rings, 57 / 100.
  EXPECT_FLOAT_EQ(popup->ProgressBarInner->RightAnchor.Relative, 0.57f);
}

// Closing the popup puts the pause back as it was before it opened.
TEST_F(RingHuntTest, TheProgressPopupRestoresThePause) {
  struct Case {
    // The second value is the argument to ShowRingPopup. The case that is paused before tells
    // restoring the pause apart from simply lifting it.
    bool pausedBefore, pauses;
  } cases[] = {{false, true}, {true, true}, {false, false}};
  GameManager* gm = GameManager::Instance;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "paused before " << c.pausedBefore << ", pausing " << c.pauses);
    gm->TogglePause(c.pausedBefore);
    RingPopupHandler::Instance->ShowRingPopup(c.pauses);
    // A popup that does not ask for a pause must not lift one either.
    EXPECT_EQ(gm->IsPaused, c.pauses || c.pausedBefore);
    RingPopupHandler::Instance->Close();
    EXPECT_FALSE(RingPopupHandler::Instance->IsShowing());
    EXPECT_EQ(gm->IsPaused, c.pausedBefore);
    gm->TogglePause(false);
  }
}

// Flown through for real: the star counts once, and a ring right behind it still collects.
TEST_F(RingHuntTest, AStarThenARingInOnePassBothCollect) {
  FlightManager* fm = FlightManager::Instance;
  PlaneManager::Instance->CurrentPlane = 0;
  lm->ActiveLevelID = kFreeFlight;
  fm->FlightHandlerList[0]->GetGameObject().SetActive(true);
  // Start, stars and ring share x = 0 and y = 1200, so flying straight along z meets them at 150,
  // 260 and 380.
  fm->StartPosition = {0, 1200, 0};
  fm->StartLevel();
  Scene& scene = game.GetEngine().GetScene();
  CollectableHandler* star = BuildStar(scene, nullptr, "Star", {0, 1200, 150});
  GameObject* ring = BuildRing(scene, nullptr);
  ring->GetTransform().SetPosition({0, 1200, 260});
  CollectableHandler* second = BuildStar(scene, nullptr, "Second Star", {0, 1200, 380});
  Rigidbody* body = fm->CurrentFlightHandler()->SelfRigidbody.Get();
  const int rings = sdm->PlayerAnalytics.TotalRingsCollected;
  // The flight ends 80 past the second star. The step limit keeps a stuck aircraft from looping
  // forever, and the assertion after the loop then reports it.
  for (int i = 0; i < 900 && body->Position().z < 460; ++i) {
    // Rotation, height and sideways position are forced back before each step, so only the
    // progress along z is left to the simulation.
    body->SetRotation(Quaternion::Identity());
    body->SetAngularVelocity({});
    body->SetPosition({0, 1200, body->Position().z});
    body->SetVelocity({0, 0, 90});
    game.Step(1);
    // A ring notice can pause the game, so the popups are closed before the next step to keep the
    // aircraft moving.
    MessagePopupHandler::Instance->Close();
    RingPopupHandler::Instance->Close();
  }
  ASSERT_GE(body->Position().z, 460);
  EXPECT_TRUE(fm->BonusStarCollected);
  EXPECT_FALSE(star->GetGameObject().ActiveSelf());
  EXPECT_FALSE(ring->ActiveSelf());
  EXPECT_EQ(sdm->PlayerAnalytics.TotalRingsCollected, rings + 1);
  // The aircraft flew through this star too, but with the bonus already taken it stays in place.
  EXPECT_TRUE(second->GetGameObject().ActiveSelf()) << "one bonus star a flight";
}
