/*
 * Runs the aircraft rules in a game started by the harness: which planes a mission allows, prices
 * and discounts, purchases and grants, selection and the icon row. The tests write straight into
 * the singletons' data, call PlaneManager or GameManager, and read the outcome from save data,
 * popups, icons or the info panel. Time comes from an overridden clock that reads a test variable,
 * so a discount runs out when the test moves that variable or sets the end to it.
 */
#include <gtest/gtest.h>

#include "missions/LevelManager.h"
#include "persistence/SaveDataManager.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/storage/MemoryPreferenceStore.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Sprite.h"
#include "roster/PlaneManager.h"
#include "roster/PlaneSelectIconDataHandler.h"
#include "roster/PlaneUnlockedPopupManager.h"
#include "roster/RightPlaneInfoHandler.h"
#include "shell/GameManager.h"
#include "support/GameHarness.h"
#include "ui/MessagePopupHandler.h"

using namespace tv;

namespace {
// Starts a game of its own for each test and keeps shortcuts to the two singletons used most.
class PlaneManagerTest : public testing::Test {
 protected:
  void SetUp() override {
    // Echo is a global setting, so TearDown turns it back on; googletest runs TearDown even when
    // the assertion below fails.
    Log::SetEcho(false);
    ASSERT_TRUE(game.Start());
    // Fetched only after a successful start. A failed one leaves SetUp at the assertion, and the
    // test body is skipped.
    pm = PlaneManager::Instance;
    sdm = SaveDataManager::Instance;
    // The lambda reads the member on each call, so changing now in a test moves the game's time
    // without installing the clock again.
    GameManager::Instance->ClockOverride = [this] { return now; };
  }
  void TearDown() override { Log::SetEcho(true); }
  GameHarness game;
  PlaneManager* pm = nullptr;
  SaveDataManager* sdm = nullptr;
  int64_t now = 1'000'000;
};
}  // namespace

TEST_F(PlaneManagerTest, MissionRestrictions) {
  // Each row lists the full set of allowed ids, so an aircraft too many fails just like a missing
  // one.
  struct Case {
    int level;
    std::vector<int> allowed;
  } cases[] = {{2, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
               {3, {9}},
               {4, {0, 9}},
               {7, {7}},
               {11, {1}},
               {15, {2}},
               {23, {0, 11}},
               {27, {10}},
               {35, {6, 8}},
               {39, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
               {40, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}}};
  for (auto& c : cases) {
    std::vector<int> got;
    for (int id = 0; id < pm->TotalPlanes; ++id)
      if (pm->IsPlaneUsable(c.level, id)) got.push_back(id);
    EXPECT_EQ(got, c.allowed) << "level " << c.level;
  }
  EXPECT_EQ(pm->GetFirstUsablePlane(3), 9);
  // Of the two that mission 35 allows, 6 and 8, the lower id is returned.
  EXPECT_EQ(pm->GetFirstUsablePlane(35), 6);
}

TEST_F(PlaneManagerTest, DiscountedPricesRoundHalfToEven) {
  struct Case {
    // The results fit rounding the amount taken off, not the price: 5 at 50% takes off 2.5,
    // rounded to the even 2, and leaves 3. 3 at 50% takes off 1.5, rounded to 2, and leaves 1. 5
    // at 25% takes off 1.25, rounded to 1, and leaves 4.
    int price, percent, expected;
  } cases[] = {{25000, 15, 21250}, {5, 25, 4}, {5, 50, 3}, {3, 50, 1}, {100, 0, 100}};
  for (auto& c : cases) {
    pm->Planes[9].Price = c.price;
    sdm->PlaneInfo[9].DiscountPercentage = c.percent;
    EXPECT_EQ(pm->CurrentPrice(9), c.expected) << c.price << " at " << c.percent << "%";
  }
}

TEST_F(PlaneManagerTest, ExpiredDiscountsEndBeforeAffordability) {
  pm->Planes[9].Price = 1000;
  // Between the two prices: 600 covers 500 at half price but not the full 1000.
  sdm->CoinInfo = 600;
  sdm->PlaneInfo[9].DiscountPercentage = 50;
  sdm->PlaneInfo[9].DiscountEndTimestamp = now + 100;
  EXPECT_TRUE(pm->CanAffordPlanePrice(9));
  // now equals the end timestamp here, so the end second itself already counts as expired. The
  // check clears the discount before it compares, and therefore uses the full price at once.
  now += 100;  // the discount has run out
  EXPECT_FALSE(pm->CanAffordPlanePrice(9));
  EXPECT_EQ(sdm->PlaneInfo[9].DiscountPercentage, 0);
}

namespace {
// Counts the writes of the aircraft slot.
class CountingStore : public MemoryPreferenceStore {
 public:
  int PlaneWrites = 0;
  // Passes each write on to the base class after counting, so saving works as usual.
  void SetString(std::string_view key, std::string_view value) override {
    if (key == SaveDataKeyName(SaveDataTypes::SavedData_Plane)) ++PlaneWrites;
    MemoryPreferenceStore::SetString(key, value);
  }
};
}  // namespace

TEST(PlaneSlotWrites, PriceChecksWriteTheAircraftOnlyWhenADiscountEnds) {
  Log::SetEcho(false);
  auto owned = std::make_unique<CountingStore>();
  // Taken before ownership moves into the harness; the pointer is used only while game is alive.
  CountingStore* store = owned.get();
  GameHarness game(std::move(owned));
  ASSERT_TRUE(game.Start());
  int64_t now = 1'000'000;
  GameManager::Instance->ClockOverride = [&now] { return now; };
  PlaneManager* pm = PlaneManager::Instance;
  SaveDataManager* sdm = SaveDataManager::Instance;
  sdm->PlaneInfo[9].DiscountPercentage = 50;
  sdm->PlaneInfo[9].DiscountEndTimestamp = now + 100;
  // Leaves out whatever the start of the game wrote, so only the price checks below are counted.
  store->PlaneWrites = 0;
  // As the plane select screen does: the price of every aircraft in turn.
  auto checkAll = [pm] {
    for (int id = 0; id < pm->TotalPlanes; ++id) pm->CanAffordPlanePrice(id);
  };
  checkAll();
  EXPECT_EQ(store->PlaneWrites, 0);
  EXPECT_EQ(sdm->PlaneInfo[9].DiscountPercentage, 50);
  now += 100;
  checkAll();
  EXPECT_EQ(sdm->PlaneInfo[9].DiscountPercentage, 0);
  // The whole row was checked again but a single discount ended, so there is one write and not one
  // for each aircraft.
  EXPECT_EQ(store->PlaneWrites, 1);
  Log::SetEcho(true);
}

TEST_F(PlaneManagerTest, PurchaseAndGrantCases) {
  MessagePopupHandler::Instance->Close();
  pm->Planes[9].Price = 2500;
  // With no level required, a refusal can only be about the money.
  pm->Planes[9].MinRequiredLevel = 0;
  sdm->CoinInfo = 2400;
  EXPECT_FALSE(pm->CanPurchasePlane(9, true));
  // The title says that there are not enough coins: 2400 against a price of 2500.
  EXPECT_EQ(MessagePopupHandler::Instance->TitleText, "金币不足!");
  EXPECT_FALSE(pm->PurchasePlane(9));  // the balance does not cover it: nothing changes
  EXPECT_FALSE(sdm->PlaneInfo[9].IsOwned);
  EXPECT_EQ(sdm->CoinInfo, 2400);

  sdm->CoinInfo = 3000;
  // Remembered so that the counter is checked as a difference, whatever the started game had in
  // it.
  int unlocked = sdm->PlayerAnalytics.TotalPlanesUnlocked;
  ASSERT_TRUE(pm->CanPurchasePlane(9, true));
  EXPECT_TRUE(pm->PurchasePlane(9));
  EXPECT_TRUE(sdm->PlaneInfo[9].IsOwned);
  EXPECT_EQ(sdm->CoinInfo, 500);
  EXPECT_EQ(sdm->PlayerAnalytics.TotalPlanesUnlocked, unlocked + 1);

  // A reward aircraft is granted free, and preselected.
  EXPECT_TRUE(pm->IsPlaneRewardedOnly(4));
  // The purchase check refuses the aircraft, yet the silent grant below makes it owned, leaves the
  // 500 coins alone and records it as the last one used.
  EXPECT_FALSE(pm->CanPurchasePlane(4, false));
  pm->SilentPurchaseMarkUsedPlane(4);
  EXPECT_TRUE(sdm->PlaneInfo[4].IsOwned);
  EXPECT_EQ(sdm->CoinInfo, 500);
  EXPECT_EQ(sdm->PlayerAnalytics.LastUsedPlaneID, 4);

  // A page that is not unlocked yet names the page.
  pm->Planes[10].MinRequiredLevel = 6;
  // Enough coins to rule out money as the reason, so the popup has to be the one about the locked
  // aircraft.
  sdm->CoinInfo = 1'000'000;
  EXPECT_FALSE(pm->CanPurchasePlane(10, true));
  EXPECT_EQ(MessagePopupHandler::Instance->TitleText, "飞机上锁!");
  EXPECT_NE(MessagePopupHandler::Instance->BodyText.find(LevelManager::Instance->PageNames[6]), std::string::npos);
}

TEST_F(PlaneManagerTest, SelectionClearsForIdsTheMissionDoesNotAllow) {
  // Mission 3 allows aircraft 9 only. Id 0 exists but is not allowed, TotalPlanes is one past the
  // last id and -5 is below the first; each of them must clear the selection to -1, also when 9
  // was selected just before.
  LevelManager::Instance->SetActiveLevelID(3);
  pm->SelectPlane(0, false);
  EXPECT_EQ(pm->SelectedPlaneID, -1);
  pm->SelectPlane(9, false);
  EXPECT_EQ(pm->SelectedPlaneID, 9);
  pm->SelectPlane(pm->TotalPlanes, false);
  EXPECT_EQ(pm->SelectedPlaneID, -1);
  pm->SelectPlane(-5, false);
  EXPECT_EQ(pm->SelectedPlaneID, -1);
}

TEST_F(PlaneManagerTest, FiftyFiveStarsGrantAircraftFourOnce) {
  MessagePopupHandler::Instance->Close();
  // Clears what the loaded save may hold, so the total is exactly what the loop places.
  for (size_t i = 0; i < sdm->LevelInfo.size(); ++i) sdm->LevelInfo[i].StarsUnlocked = 0;
  int placed = 0;
  // Gives up to three stars to a level and skips free flight levels until 54 are placed, one short
  // of the 55 that grant aircraft 4.
  for (size_t i = 1; i < sdm->LevelInfo.size() && placed < 54; ++i) {
    if (LevelManager::Instance->IsLevelFreeFlight(static_cast<int>(i))) continue;
    int s = std::min(3, 54 - placed);
    sdm->LevelInfo[i].StarsUnlocked = s;
    placed += s;
  }
  GameManager::Instance->CalculateLoadedStars();
  EXPECT_EQ(GameManager::Instance->TotalStarsEarned, 54);
  EXPECT_FALSE(sdm->PlaneInfo[4].IsOwned);
  // One more star crosses the threshold. The grant happens inside the recount, which also raises
  // the unlock popup.
  sdm->LevelInfo[40].StarsUnlocked = 1;
  GameManager::Instance->CalculateLoadedStars();
  EXPECT_TRUE(sdm->PlaneInfo[4].IsOwned);
  EXPECT_EQ(MessagePopupHandler::Instance->TitleText, "飞机解锁!");
  MessagePopupHandler::Instance->Close();
  // The total is still 55, but aircraft 4 is owned by now, so the recount must not announce it
  // again.
  GameManager::Instance->CalculateLoadedStars();
  EXPECT_FALSE(MessagePopupHandler::Instance->IsShowing());
}

namespace {
// A bare icon: a frame sprite and a title, like the screen's template.
GameObject* BuildIcon(Scene& s, Transform* parent) {
  GameObject* icon = s.CreateObject("Icon", parent);
  auto* h = icon->AddComponent<PlaneSelectIconDataHandler>();
  h->Border = s.CreateObject("Border", &icon->GetTransform())->AddComponent<Sprite>();
  h->PlaneTitle = s.CreateObject("Title", &icon->GetTransform())->AddComponent<Label>();
  h->DiscountOverlay = s.CreateObject("Discount", &icon->GetTransform());
  // The label sits on the overlay object itself, so switching that object off hides the text with
  // it.
  h->DiscountLabel = h->DiscountOverlay->AddComponent<Label>();
  return icon;
}
// Icons are kept in id order, hidden ones included, so the id serves as the index.
PlaneSelectIconDataHandler* IconOf(PlaneManager* pm, int id) {
  return pm->GeneratedPlaneIcons[static_cast<size_t>(id)]->GetComponent<PlaneSelectIconDataHandler>();
}
}  // namespace

TEST_F(PlaneManagerTest, IconRowShowsWhatTheMissionAllowsAndMarksDiscountsAndSelection) {
  Scene& scene = game.GetEngine().GetScene();
  pm->PlaneSelectIconContainer = scene.CreateObject("Icons");
  // The template is a function that builds one icon under the given parent, and the list is
  // generated with it.
  pm->PlaneSelectIconTemplate = BuildIcon;
  // Set before the list is generated, so that the icon can take its frame colour and overlay from
  // the discount.
  sdm->PlaneInfo[9].DiscountPercentage = 20;
  sdm->PlaneInfo[9].DiscountEndTimestamp = now + 3600;
  LevelManager::Instance->SetActiveLevelID(4);  // aircraft 0 and 9 only
  pm->GeneratePlaneList();
  // There is an icon for each aircraft, and those the mission does not allow are only inactive.
  // That keeps the index equal to the id.
  ASSERT_EQ(static_cast<int>(pm->GeneratedPlaneIcons.size()), pm->TotalPlanes);
  for (int id = 0; id < pm->TotalPlanes; ++id)
    EXPECT_EQ(pm->GeneratedPlaneIcons[static_cast<size_t>(id)]->ActiveSelf(), id == 0 || id == 9) << id;

  PlaneSelectIconDataHandler* nine = IconOf(pm, 9);
  // The frame colour of a discounted aircraft. The icon stores it because selecting overwrites the
  // border's colour.
  const Color gold(1, 0.784f, 0.211f, 1);
  EXPECT_EQ(nine->StoredBorderColor, gold);
  EXPECT_TRUE(nine->DiscountOverlay->ActiveSelf());
  EXPECT_EQ(nine->DiscountLabel->Text(), "-20%");
  EXPECT_EQ(nine->PlaneTitle->Text(), Format::ToLower(pm->Planes[9].PlaneShortName));
  EXPECT_FALSE(IconOf(pm, 0)->DiscountOverlay->ActiveSelf());

  pm->SelectPlane(9, true);
  EXPECT_EQ(nine->Border->GetColor(), PlaneSelectIconDataHandler::SelectedBorderColor);
  // Selecting another aircraft has to restore the previous icon's frame as well as mark the new
  // one.
  pm->SelectPlane(0, true);
  EXPECT_EQ(nine->Border->GetColor(), gold);  // back to its discount frame
  EXPECT_EQ(IconOf(pm, 0)->Border->GetColor(), PlaneSelectIconDataHandler::SelectedBorderColor);

  // A new mission refills the same icons.
  LevelManager::Instance->SetActiveLevelID(35);
  pm->UpdatePlaneList();
  EXPECT_EQ(static_cast<int>(pm->GeneratedPlaneIcons.size()), pm->TotalPlanes);
  // Mission 35 allows 6 and 8, so an icon that was hidden appears and 9 goes away.
  EXPECT_TRUE(pm->GeneratedPlaneIcons[6]->ActiveSelf());
  EXPECT_FALSE(pm->GeneratedPlaneIcons[9]->ActiveSelf());
}

TEST_F(PlaneManagerTest, SelectionFillsThePanelOnlyOnThePlaneSelectScreen) {
  // The handler gets no labels here; the checks read the values it caches and its count of fills.
  auto* info = game.GetEngine().GetScene().CreateObject("Info")->AddComponent<RightPlaneInfoHandler>();
  pm->PlaneSelectRightInfo = info;
  // Mission 2 allows aircraft 9, so the selection itself succeeds in each case.
  LevelManager::Instance->SetActiveLevelID(2);
  pm->Planes[9].Price = 1000;
  sdm->PlaneInfo[9].DiscountPercentage = 25;

  struct Case {
    const char* what;
    LevelManager::PlayerLevelStates state;
    int64_t discountEnds;
    // 1000 less 25% is 750. When the end timestamp equals now the discount is already over, and
    // the panel gets the full 1000.
    int expectedSets, expectedPrice;
  } cases[] = {
      {"menu: no panel", LevelManager::PlayerLevelStates::Menu, now + 100, 0, 0},
      {"running discount", LevelManager::PlayerLevelStates::PlaneSelection, now + 100, 1, 750},
      {"discount ends this second", LevelManager::PlayerLevelStates::PlaneSelection, now, 1, 1000},
  };
  for (auto& c : cases) {
    // Reset for each case, so that zeros in the menu case prove the panel was left alone.
    info->TimesSet = 0;
    info->CachedPrice = 0;
    LevelManager::Instance->ActiveLevelState = c.state;
    sdm->PlaneInfo[9].DiscountEndTimestamp = c.discountEnds;
    pm->SelectPlane(9, true);
    EXPECT_EQ(info->TimesSet, c.expectedSets) << c.what;
    EXPECT_EQ(info->CachedPrice, c.expectedPrice) << c.what;
  }
  EXPECT_EQ(info->CachedPlaneTitle, pm->Planes[9].PlaneName);
  EXPECT_EQ(info->CachedTotalSeats, pm->Planes[9].Seats);
  EXPECT_EQ(info->CachedIsOwned, sdm->PlaneInfo[9].IsOwned);
}

TEST_F(PlaneManagerTest, EnteringThePlaneSelectScreen) {
  MessagePopupHandler::Instance->Close();
  LevelManager::Instance->ActiveLevelState = LevelManager::PlayerLevelStates::PlaneSelection;
  // The last aircraft flown is kept when the mission allows it...
  LevelManager::Instance->SetActiveLevelID(2);
  sdm->PlayerAnalytics.LastUsedPlaneID = 0;
  pm->OnEnterPlaneSelection();
  EXPECT_EQ(pm->SelectedPlaneID, 0);
  EXPECT_FALSE(MessagePopupHandler::Instance->IsShowing());
  // ...otherwise the first allowed one, with a warning when none can be owned.
  LevelManager::Instance->SetActiveLevelID(3);
  // Aircraft 9 is the only one mission 3 allows, and it is neither owned nor affordable with no
  // coins. It is selected all the same, and the popup warns that the money is not enough.
  sdm->CoinInfo = 0;
  pm->Planes[9].Price = 2500;
  ASSERT_FALSE(sdm->PlaneInfo[9].IsOwned);
  pm->OnEnterPlaneSelection();
  EXPECT_EQ(pm->SelectedPlaneID, 9);
  EXPECT_EQ(MessagePopupHandler::Instance->TitleText, "没有足够金钱!");
}

TEST_F(PlaneManagerTest, APurchaseAnnouncesTheAircraft) {
  Scene& scene = game.GetEngine().GetScene();
  auto* popup = scene.CreateObject("Unlocked")->AddComponent<PlaneUnlockedPopupManager>();
  popup->Container = scene.CreateObject("Container");
  // Hidden at the start, so finding it active later shows that the purchase opened it.
  popup->Container->SetActive(false);
  popup->NewPlaneLabel = scene.CreateObject("Label", &popup->Container->GetTransform())->AddComponent<Label>();
  pm->Planes[9].Price = 100;
  // Exactly the price, which is enough.
  sdm->CoinInfo = 100;
  ASSERT_TRUE(pm->PurchasePlane(9));
  EXPECT_TRUE(popup->Container->ActiveSelf());
  // Text returns the string with its markup tags still in it, so they are part of the comparison.
  EXPECT_EQ(popup->NewPlaneLabel->Text(), "你现在拥有 [c]" + pm->Planes[9].PlaneName + "![/c]");
  // Grants stay silent.
  popup->Hide();
  // The popup was hidden just before, so a container that is still inactive shows the grant did
  // not open it again.
  pm->SilentPurchaseMarkUsedPlane(5);
  EXPECT_FALSE(popup->Container->ActiveSelf());
}
