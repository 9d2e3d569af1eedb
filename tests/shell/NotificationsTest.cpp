/*
 * Feeds JSON notification payloads to ApplyNotification in a running game, then checks the
 * outcome, the coins and discounts that reached the save, and the notices the player is shown. The
 * fixture starts the game through GameHarness and pins the clock, so that a discount's end time
 * can be compared exactly. The table test resets the save before each row, applies one payload,
 * drains the notices and reloads the save before comparing. The start-up test builds its own
 * harness, because it needs a game that hasn't finished starting.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Notifications.h"
#include "persistence/SaveDataManager.h"
#include "persistence/economy/RewardNotifyManager.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Sprite.h"
#include "roster/PlaneManager.h"
#include "shell/GameManager.h"
#include "support/GameHarness.h"

using namespace tv;
using Outcome = NotificationService::Outcome;

namespace {
// In seconds, so a 48-hour discount given now has to end at 1,800,000,000 + 172,800 =
// 1,800,172,800.
constexpr int64_t kNow = 1'800'000'000;

class NotificationsTest : public testing::Test {
 protected:
  void SetUp() override {
    Log::SetEcho(false);
    ASSERT_TRUE(game.Start());
    sdm = SaveDataManager::Instance;
    notice = RewardNotifyManager::Instance;
    ASSERT_TRUE(sdm && notice && PlaneManager::Instance && GameManager::Instance);
    GameManager::Instance->ClockOverride = [] { return kNow; };
  }
  // gtest runs this even when an ASSERT in SetUp has failed, so the echo comes back on for the
  // tests that follow.
  void TearDown() override { Log::SetEcho(true); }

  // Every notice the notification raised, in the order the player sees them.
  std::vector<std::string> TakeNotices() {
    std::vector<std::string> shown;
    // Closing one notice brings up the next that waits, so a payload that raised two gives two
    // strings. Nothing is left showing for the next table row.
    while (notice->IsShowing()) {
      shown.push_back(notice->RewardDescription->Text());
      notice->Close();
    }
    return shown;
  }

  GameHarness game;
  SaveDataManager* sdm = nullptr;
  RewardNotifyManager* notice = nullptr;
};

// Notices are compared as whole strings, so the colour tags and the line break are part of what is
// expected.
std::string CoinsNotice(int n) {
  return "[459F49]$[-] [FFCA28]" + std::to_string(n) + "[-]\nhas been added to your total coins!";
}
}  // namespace

// Each row starts from 1000 coins and aircraft 2 holding a stale session-only mark and end time,
// so a row shows which of the discount's fields the notification really wrote.
TEST_F(NotificationsTest, PayloadsChangeCoinsAndDiscountsOnlyWhenTheirValuesHold) {
  const std::string plane2 = Format::ToLower(PlaneManager::Instance->Planes[2].PlaneName);
  const std::string session = "-30% off the\n[FFCA28]" + plane2 + "[-]\n\n[FFCA28]this session only![-]";
  auto hours = [&](int h) {
    return "-30% off the\n[FFCA28]" + plane2 + "[-]\n\nfor the next\n[FFCA28]" + std::to_string(h) + " hours![-]";
  };
  // A row that expects {} therefore says that aircraft 2's discount was left as it was.
  struct Discount {
    int Percent = 0;
    bool SessionOnly = true;  // the stale values each row starts from
    int64_t End = 12345;
  };
  // Coins is the balance afterwards, not the amount added: 1000 + 250 = 1250 in the first row. A
  // discount reads percent:aircraft:hours, and hours of zero or less give a session-only discount
  // with an end time of 0. A reward of 2147483000 fits an int, but 1000 more makes 2147484000,
  // above the limit of 2147483647.
  struct Case {
    const char* Json;
    Outcome Result;
    int Coins;
    Discount Plane2;
    std::vector<std::string> Notices;
  } cases[] = {
      {R"({"data":{"reward":"250"}})", Outcome::Applied, 1250, {}, {CoinsNotice(250)}},
      {R"({"message":"x","data":{"reward":250}})", Outcome::Applied, 1250, {}, {CoinsNotice(250)}},
      {R"({"data":{"reward":"0"}})", Outcome::Rejected, 1000, {}, {}},
      {R"({"data":{"reward":"-5"}})", Outcome::Rejected, 1000, {}, {}},
      {R"({"data":{"reward":"abc"}})", Outcome::Rejected, 1000, {}, {}},
      {R"({"data":{"reward":"12abc"}})", Outcome::Rejected, 1000, {}, {}},
      {R"({"data":{"reward":"2147483648"}})", Outcome::Rejected, 1000, {}, {}},
      {R"({"data":{"reward":"2147483000"}})", Outcome::Rejected, 1000, {}, {}},  // the balance would overflow
      {R"({"data":{"discount":"30:2:0"}})", Outcome::Applied, 1000, {30, true, 0}, {session}},
      {R"({"data":{"discount":"30:2:48"}})", Outcome::Applied, 1000, {30, false, kNow + 48 * 3600}, {hours(48)}},
      {R"({"data":{"discount":"30:2:-3"}})", Outcome::Applied, 1000, {30, true, 0}, {session}},
      {R"({"data":{"discount":"30:2:600000"}})",
       Outcome::Applied,
       1000,
       {30, false, kNow + int64_t{600000} * 3600},
       {hours(600000)}},
      {R"({"data":{"discount":"150:2:48"}})", Outcome::Rejected, 1000, {}, {}},
      {R"({"data":{"discount":"0:2:1"}})", Outcome::Rejected, 1000, {}, {}},
      {R"({"data":{"discount":"30:99:1"}})", Outcome::Rejected, 1000, {}, {}},
      {R"({"data":{"discount":"30:-1:1"}})", Outcome::Rejected, 1000, {}, {}},
      {R"({"data":{"discount":"30:2"}})", Outcome::Rejected, 1000, {}, {}},
      {R"({"data":{"DISCOUNT":"30:2:0"}})", Outcome::Applied, 1000, {30, true, 0}, {session}},
      {R"({"data":{"stacked_notifications":[{"reward":"100"},{"reward":"50"}]}})",
       Outcome::Applied,
       1150,
       {},
       {CoinsNotice(100), CoinsNotice(50)}},
      {R"({"data":{"stacked_notifications":[{"reward":"100","stacked_notifications":[{"reward":"999"}]}]}})",
       Outcome::Applied,
       1100,
       {},
       {CoinsNotice(100)}},
      // With a stack only the stack counts.
      {R"({"data":{"reward":"7","stacked_notifications":[{"discount":"30:2:0"}]}})",
       Outcome::Applied,
       1000,
       {30, true, 0},
       {session}},
      {R"({"message":"hello"})", Outcome::Applied, 1000, {}, {}},
      {R"({"data":{"gift":"5"}})", Outcome::Applied, 1000, {}, {}},
      // Not read at all: nothing applies, not even the parts that would.
      {R"({"data":{"reward":2.5}})", Outcome::Rejected, 1000, {}, {}},
      {R"({"data":{"reward":"100","bonus":true}})", Outcome::Rejected, 1000, {}, {}},
      {R"({"data":{"reward":"100","reward":"100"}})", Outcome::Rejected, 1000, {}, {}},
      {R"({"data":{"stacked_notifications":{"reward":"100"}}})", Outcome::Rejected, 1000, {}, {}},
      {R"({"data":{"reward":"100"},"extra":1})", Outcome::Rejected, 1000, {}, {}},
      {R"([{"reward":"100"}])", Outcome::Rejected, 1000, {}, {}},
      {R"({"data":{"reward":"100")", Outcome::Rejected, 1000, {}, {}},
  };
  for (const Case& c : cases) {
    sdm->CoinInfo = 1000;
    PlaneDataStore& p = sdm->PlaneInfo[2];
    p.DiscountPercentage = 0;
    p.DiscountThisSessionOnly = true;
    p.DiscountEndTimestamp = 12345;
    // The reset has to be stored too. Otherwise the reload below could bring back what an earlier
    // row saved when this row's payload is rejected.
    sdm->SaveData();
    // New for each row, so the reason from a rejected payload can't reach the next row's check.
    std::string why;
    EXPECT_EQ(ApplyNotification(c.Json, why), c.Result) << c.Json << ": " << why;
    // A reason is given exactly when the payload is rejected. A payload with nothing to apply,
    // such as the "hello" message, counts as Applied and leaves it empty.
    EXPECT_EQ(c.Result == Outcome::Rejected, !why.empty()) << c.Json;
    EXPECT_EQ(TakeNotices(), c.Notices) << c.Json;
    // What was stored, not only what is in memory.
    sdm->LoadData();
    EXPECT_EQ(sdm->CoinInfo, c.Coins) << c.Json;
    // Looked up again after the reload, so that nothing depends on p, bound before it, still
    // naming the live entry.
    const PlaneDataStore& stored = sdm->PlaneInfo[2];
    EXPECT_EQ(stored.DiscountPercentage, c.Plane2.Percent) << c.Json;
    EXPECT_EQ(stored.DiscountThisSessionOnly, c.Plane2.SessionOnly) << c.Json;
    EXPECT_EQ(stored.DiscountEndTimestamp, c.Plane2.End) << c.Json;
  }
}

TEST_F(NotificationsTest, ADiscountNoticeShowsTheAircraftsIcon) {
  std::string why;
  // 25 percent off aircraft 3 for 2 hours, so the icon has to come from roster entry 3. The notice
  // stays open here because its widgets are read below.
  ASSERT_EQ(ApplyNotification(R"({"data":{"discount":"25:3:2"}})", why), Outcome::Applied);
  ASSERT_TRUE(notice->IsShowing());
  EXPECT_EQ(notice->PlaneIconSprite->SpriteName(), PlaneManager::Instance->Planes[3].IconSpriteName);
  EXPECT_EQ(notice->PlaneIconDiscountLabel->Text(), "-25%");
  EXPECT_TRUE(notice->PlaneIcon->ActiveSelf());
}

// Uses no fixture, since its SetUp would already have finished start-up. The same payload has to
// give Later before the loader scene is loaded, Later again while the manager is still starting,
// and Applied once Start has returned.
TEST(Notifications, WaitForStartUpToFinish) {
  Log::SetEcho(false);
  GameHarness game;
  std::string why;
  EXPECT_EQ(ApplyNotification(R"({"data":{"reward":"250"}})", why), Outcome::Later);
  game.GetEngine().LoadScene("scene_loader");
  // Stops at the first step on which the manager exists, which is the window the next checks need.
  // The 100 bounds the wait.
  game.Driver().StepUntil([] { return GameManager::Instance != nullptr; }, 100);
  ASSERT_NE(GameManager::Instance, nullptr);
  EXPECT_FALSE(GameManager::Instance->HasFinishedStartupProcedure);
  EXPECT_EQ(ApplyNotification(R"({"data":{"reward":"250"}})", why), Outcome::Later);
  ASSERT_TRUE(game.Start());
  // This test sets no starting balance, so it checks the rise of 250 and not a total.
  const int before = SaveDataManager::Instance->CoinInfo;
  EXPECT_EQ(ApplyNotification(R"({"data":{"reward":"250"}})", why), Outcome::Applied);
  EXPECT_EQ(SaveDataManager::Instance->CoinInfo, before + 250);
  Log::SetEcho(true);
}
