/*
 * Runs the message log inside a started game and checks its four-line limit, its refusal of
 * repeated text and its fade. The fixture's 0.05 s step turns frame counts into time: 20 steps
 * make one second.
 */
#include <gtest/gtest.h>

#include "missions/LevelManager.h"
#include "platform/core/Log.h"
#include "support/GameHarness.h"
#include "ui/MessageLogManager.h"

using namespace tv;
using MT = MessageLogManager::MessageType;

namespace {
class MessageLogTest : public testing::Test {
 protected:
  void SetUp() override {
    Log::SetEcho(false);
    ASSERT_TRUE(game.Start());
    log = MessageLogManager::Instance;
    ASSERT_NE(log, nullptr);
  }
  void TearDown() override { Log::SetEcho(true); }
  GameHarness game{nullptr, 0.05};
  MessageLogManager* log = nullptr;
};
}  // namespace

TEST_F(MessageLogTest, KeepsFourLinesAndRefusesRepeatsUnlessAllowed) {
  for (const char* m : {"a", "b", "c", "d"}) log->AddMessage(m, MT::Normal, false);
  log->AddMessage("b", MT::Warning, false);
  ASSERT_EQ(log->Messages.size(), 4u);
  log->AddMessage("e", MT::Critical, false);
  ASSERT_EQ(log->Messages.size(), 4u);
  // Front "b" proves the refusal as well: had the repeated "b" got in, adding "e" would have left
  // c, d, b, e.
  EXPECT_EQ(log->Messages.front().Message, "b");
  EXPECT_EQ(log->Messages.back().HexColor, "FF0000");
  log->AddMessage("e", MT::Success, true);
  EXPECT_EQ(log->Messages.back().HexColor, "00FF00");
  EXPECT_EQ(log->Messages.size(), 4u);
}

TEST_F(MessageLogTest, FadesNewestFirstOnlyWhileFlying) {
  log->AddMessage("old", MT::Warning, false);
  log->AddMessage("new", MT::Normal, false);
  game.Step(20);  // 1 s in the menu: nothing fades
  EXPECT_EQ(log->Messages[0].Alpha, 1.0f);
  LevelManager::Instance->SetLevelState(LevelManager::PlayerLevelStates::Ingame);
  game.Step(5);  // one quarter-second update
  EXPECT_NEAR(log->Messages[0].Alpha, 1 - 0.075f * 0.25f, 1e-4f);
  EXPECT_EQ(log->LabelText, "[FFFFFFFA]new[-]\n[FFEB04FA]old[-]");  // 0.98125 x 255 = 250
  // At 0.075 per second a full line needs 1 / 0.075 = 13.3 s to fade out, so 14 s is enough for
  // both.
  game.Step(20 * 14);                                               // about 14 s: both are gone
  EXPECT_TRUE(log->Messages.empty());
  EXPECT_EQ(log->LabelText, "");
}
