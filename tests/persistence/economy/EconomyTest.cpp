/*
 * Runs the economy code inside a started GameHarness: coin arithmetic and its saved copy, the
 * animated coin read-out, the queue of reward notices, and plane discounts. The fixture starts a
 * new harness for each test and only then takes the managers from their static Instance pointers.
 * Tests put state straight into SaveDataManager, call a manager, and compare the live value with
 * the label text or stored record that follows from it. The discount tests stand outside the
 * fixture, since one needs no game and the other needs two in a row with the saved values carried
 * between them.
 */
#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <memory>

#include "persistence/SaveDataManager.h"
#include "persistence/economy/CoinsManager.h"
#include "persistence/economy/Discounts.h"
#include "persistence/economy/RewardNotifyManager.h"
#include "persistence/economy/TotalHandlers.h"
#include "platform/core/Log.h"
#include "platform/storage/MemoryPreferenceStore.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Sprite.h"
#include "roster/PlaneManager.h"
#include "shell/GameManager.h"
#include "support/GameHarness.h"
#include "ui/MenuButtonHandler.h"

using namespace tv;

namespace {
class EconomyTest : public testing::Test {
 protected:
  void SetUp() override {
    Log::SetEcho(false);
    ASSERT_TRUE(game.Start());
    sdm = SaveDataManager::Instance;
    coins = CoinsManager::Instance;
    ASSERT_TRUE(sdm && coins);
  }
  // The echo setting is global to the process, so it is put back for the tests that run
  // afterwards.
  void TearDown() override { Log::SetEcho(true); }
  // The balance as the coin slot stores it.
  int StoredCoins() {
    // A record of any type but int32_t gives -1, which no case expects, so a wrong slot cannot
    // pass for a balance.
    SaveRecord r = sdm->DecryptString(game.Prefs().GetString("SavedData_Coins"), SaveRecord{});
    return std::holds_alternative<int32_t>(r) ? std::get<int32_t>(r) : -1;
  }
  GameHarness game;
  SaveDataManager* sdm = nullptr;
  CoinsManager* coins = nullptr;
};
}  // namespace

TEST_F(EconomyTest, CoinsChangeOnlyByPositiveAmountsThatKeepTheBalanceInRange) {
  constexpr int kMax = std::numeric_limits<int>::max();
  // An amount that does not fit changes nothing; it is not cut down to fit. kMax - 10 plus 10
  // lands on kMax and is accepted, while plus 11 would overflow an int and leaves kMax - 10. In
  // the same way, taking 101 from 100 leaves 100, not 0.
  struct Case {
    const char* what;
    int balance;
    bool give;
    int amount, expected;
  } cases[] = {
      {"give", 100, true, 50, 150},
      {"give nothing", 100, true, 0, 100},
      {"give a negative amount", 100, true, -50, 100},
      {"give up to the limit", kMax - 10, true, 10, kMax},
      {"give past the limit", kMax - 10, true, 11, kMax - 10},
      {"remove", 100, false, 40, 60},
      {"remove all", 100, false, 100, 0},
      {"remove more than there is", 100, false, 101, 100},
      {"remove a negative amount", 100, false, -5, 100},
      {"remove nothing", 100, false, 0, 100},
  };
  for (const Case& c : cases) {
    // No save is asked for here, so the slot still holds the result of the case before. After
    // "give" has stored 150, "give nothing" must bring the slot to 100; a coin call that returned
    // early without saving would fail there.
    sdm->CoinInfo = c.balance;
    if (c.give)
      coins->GiveCoins(c.amount);
    else
      coins->RemoveCoins(c.amount);
    EXPECT_EQ(sdm->CoinInfo, c.expected) << c.what;
    EXPECT_EQ(StoredCoins(), c.expected) << c.what << " (saved even when nothing changed)";
  }
  sdm->CoinInfo = 500;
  // Having exactly the price counts as enough, so the boundary lies between 500 and 501.
  EXPECT_TRUE(coins->HasEnoughCoins(500));
  EXPECT_FALSE(coins->HasEnoughCoins(501));
}

TEST_F(EconomyTest, TheCoinReadOutCountsUpInFiveRealSecondsAndEndsOnTheExactBalance) {
  TotalCoinsHandler* label = TotalCoinsHandler::instance;
  ASSERT_NE(label, nullptr);
  sdm->CoinInfo = 0;
  // Brings the label to the new balance without a frame in between, so the count-up below starts
  // from a known 0.
  coins->OnCoinValueChanged(true);
  EXPECT_EQ(label->LabelText, ":[FFFFFF]0[-]");
  GameManager::Instance->TogglePause(true);  // real time: the count-up runs through a pause
  // Above 2^24 a float cannot hold every whole number; the last step must not show a neighbour.
  coins->GiveCoins(16'777'217);
  game.Step(60);  // 1 s
  EXPECT_LT(label->LerpProgress, 1);
  EXPECT_NE(label->LabelText, ":[FFFFFF]16,777,217[-]");
  // With the 60 frames above, 240 more make the five seconds; the one extra frame carries the
  // progress over its end even if the summed frame times round slightly low.
  game.Step(4 * 60 + 1);
  EXPECT_EQ(label->LerpProgress, 1);
  EXPECT_EQ(label->LabelText, ":[FFFFFF]16,777,217[-]");
  EXPECT_EQ(label->SelfUILabel->Text(), label->LabelText);
}

TEST_F(EconomyTest, RewardNoticesShowOneAtATimeInArrivalOrder) {
  RewardNotifyManager* notice = RewardNotifyManager::Instance;
  ASSERT_NE(notice, nullptr);
  using RT = RewardNotifyManager::RewardType;
  notice->SetValues(RT::Coins, "first", "", "");
  notice->SetValues(RT::Discount, "second", "PlaneIcon_3", "-20%");
  notice->SetValues(RT::Coins, "third", "", "");
  ASSERT_TRUE(notice->IsShowing());
  EXPECT_EQ(notice->RewardDescription->Text(), "first");
  EXPECT_EQ(notice->RewardQuickInfo->Text(), "congratulations [c][FFFFFF]coins rewarded![-][/c]");
  EXPECT_TRUE(notice->GoldIcon->ActiveSelf());
  EXPECT_FALSE(notice->PlaneIcon->ActiveSelf());
  // The notice on show has already left the queue, so three arrivals leave two waiting.
  EXPECT_EQ(notice->RewardNotificationQueue.size(), 2u);

  // Closed by its button, as the player does.
  MenuButtonHandler* close = nullptr;
  // The button is found by the action it carries, so the test does not depend on object names or
  // on the layout.
  for (auto* h : notice->RewardNotificationContainer->GetComponentsInChildren<MenuButtonHandler>())
    if (h->CurrentButtonAction == MenuButtonHandler::ButtonAction::CloseRewardsNotify) close = h;
  ASSERT_NE(close, nullptr);
  close->OnClick();
  EXPECT_EQ(notice->RewardDescription->Text(), "second");
  EXPECT_EQ(notice->RewardQuickInfo->Text(), "congratulations [c][FFFFFF]discount rewarded![-][/c]");
  EXPECT_EQ(notice->PlaneIconSprite->SpriteName(), "PlaneIcon_3");
  EXPECT_EQ(notice->PlaneIconDiscountLabel->Text(), "-20%");
  EXPECT_FALSE(notice->GoldIcon->ActiveSelf());
  EXPECT_TRUE(notice->PlaneIcon->ActiveSelf());
  close->OnClick();
  EXPECT_EQ(notice->RewardDescription->Text(), "third");
  // The queue is empty while the third notice is still up. Closing a notice pulls the next one
  // from the queue, and only a close with nothing waiting hides the panel.
  EXPECT_TRUE(notice->RewardNotificationQueue.empty());
  close->OnClick();
  EXPECT_FALSE(notice->IsShowing());
}

TEST(DiscountPrice, PercentagesOutsideZeroToAHundredAreClamped) {
  // The last two rows pin the rounding. 10% off 25 is exactly 22.5 and must give 22, while 50% off
  // 5 is exactly 2.5 and must give 3. Rounding down would give 2 for the second, and rounding
  // halves up would give 23 for the first, so neither can replace the present arithmetic.
  struct Case {
    int price, percent, expected;
  } cases[] = {{1000, 20, 800}, {1000, 100, 0}, {1000, 150, 0}, {1000, -30, 1000}, {25, 10, 22}, {5, 50, 3}};
  for (const Case& c : cases)
    EXPECT_EQ(Discounts::DiscountedPrice(c.price, c.percent), c.expected) << c.price << " at " << c.percent << "%";
}

namespace {
// Copies every value out as a string, so the saved state can outlast the harness it came from.
std::map<std::string, std::string> Snapshot(PreferenceStore& prefs) {
  std::map<std::string, std::string> out;
  for (const std::string& key : prefs.Keys()) out[key] = prefs.GetString(key);
  return out;
}
// Builds a new store holding just these values and hands ownership to the caller, so nothing but
// saved data passes from one run to the next.
std::unique_ptr<PreferenceStore> StoreWith(const std::map<std::string, std::string>& values) {
  auto store = std::make_unique<MemoryPreferenceStore>();
  for (const auto& [key, value] : values) store->SetString(key, value);
  return store;
}
}  // namespace

TEST(DiscountsOverTwoStartups, ASessionDiscountLastsItsRunAndEndsBeforeTheNextShowsAPrice) {
  Log::SetEcho(false);
  const int64_t start = 2'000'000;
  std::map<std::string, std::string> saved;
  int fullPrice = 0;
  {
    // This block ends the first game before the second starts; both are reached through the same
    // static Instance pointers.
    GameHarness first;
    ASSERT_TRUE(first.Start());
    int64_t now = start;
    // The clock captures now by reference, so adding to now later moves the game's time without
    // setting the override again.
    GameManager::Instance->ClockOverride = [&now] { return now; };
    SaveDataManager* sdm = SaveDataManager::Instance;
    PlaneManager* pm = PlaneManager::Instance;
    fullPrice = pm->Planes[5].Price;
    // Granted during the run: one for this session, one for an hour.
    sdm->PlaneInfo[5].DiscountPercentage = 50;
    sdm->PlaneInfo[5].DiscountThisSessionOnly = true;
    sdm->PlaneInfo[6].DiscountPercentage = 25;
    sdm->PlaneInfo[6].DiscountEndTimestamp = start + 3600;
    // The grants were written straight into the fields. Saving them gives the second start a
    // stored session discount to remove.
    sdm->SaveSingle(SaveDataTypes::SavedData_Plane);
    now += 7200;  // both end times are long past
    // Called for its side effect, with the result dropped. The clock is at start + 7200, past
    // plane 6's end at start + 3600, and that discount must end although the question was about
    // plane 5.
    pm->CanAffordPlanePrice(5);
    EXPECT_EQ(sdm->PlaneInfo[5].DiscountPercentage, 50) << "a session discount has no end time to pass";
    EXPECT_EQ(pm->ShownPrice(5), Discounts::DiscountedPrice(fullPrice, 50));
    const PlaneDataStore& ended = sdm->PlaneInfo[6];
    EXPECT_EQ(ended.DiscountPercentage, 0);
    EXPECT_EQ(ended.DiscountEndTimestamp, 0);
    EXPECT_FALSE(ended.DiscountThisSessionOnly);
    saved = Snapshot(first.Prefs());
  }
  GameHarness second(StoreWith(saved));
  ASSERT_TRUE(second.Start());
  SaveDataManager* sdm = SaveDataManager::Instance;
  const PlaneDataStore& session = sdm->PlaneInfo[5];
  EXPECT_EQ(session.DiscountPercentage, 0);
  EXPECT_FALSE(session.DiscountThisSessionOnly);
  EXPECT_EQ(PlaneManager::Instance->ShownPrice(5), fullPrice);
  // The slot is decoded as well, because a discount cleared only in memory would still be stored
  // as 50 for the run after this one.
  SaveRecord stored = sdm->DecryptString(second.Prefs().GetString("SavedData_Plane"), SaveRecord{});
  ASSERT_TRUE(std::holds_alternative<std::vector<PlaneDataStore>>(stored));
  EXPECT_EQ(std::get<std::vector<PlaneDataStore>>(stored)[5].DiscountPercentage, 0);
  Log::SetEcho(true);
}
