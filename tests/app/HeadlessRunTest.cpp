/*
 * Takes the game through start-up and checks both its report and what it leaves in the save. The
 * fixture's tests call RunHeadless on a temporary data folder, where preferences.sqlite carries
 * state from one run to the next. Where a test has to press buttons or look at a popup it drives a
 * GameHarness in process instead, and one test starts the built program to see its exit code and
 * message. Log echo is switched off while the in-process tests run and back on afterwards.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

#include "app/GameRun.h"
#include "persistence/SaveDataManager.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/storage/MemoryPreferenceStore.h"
#include "platform/storage/Preferences.h"
#include "platform/storage/SqlitePreferenceStore.h"
#include "shell/GameManager.h"
#include "support/GameHarness.h"
#include "ui/MenuButtonHandler.h"
#include "ui/MessagePopupHandler.h"

using namespace tv;
namespace fs = std::filesystem;

namespace {
// The store keys of the save slots; the tests expect all of them to be present after a second
// launch and after a reset.
const char* kSlots[] = {"SavedData_Plane", "SavedData_Level", "SavedData_Coins", "SavedData_Settings",
                        "SavedData_Analytics"};

fs::path TempDir(const std::string& tag) {
  std::random_device rd;
  fs::path p = fs::temp_directory_path() / ("tervalis-" + tag + "-" + std::to_string(rd()));
  fs::create_directories(p);
  return p;
}

RunOptions Options(const fs::path& dataDir) {
  RunOptions o;
  o.DataDir = dataDir;
  // Without TV_SOURCE_DIR the content folder keeps its default.
  if (const char* src = std::getenv("TV_SOURCE_DIR")) o.ContentDir = fs::path(src) / "content";
  return o;
}

class HeadlessRunTest : public testing::Test {
 protected:
  void SetUp() override { Log::SetEcho(false); }
  void TearDown() override {
    Log::SetEcho(true);
    fs::remove_all(dir);
  }
  fs::path dir = TempDir("run");
};
}  // namespace

// The count can reach 2 only if the first run wrote its save and the second read it back.
TEST_F(HeadlessRunTest, TwoRunsOnOneFolderCountTwoLaunches) {
  RunReport first = RunHeadless(Options(dir));
  ASSERT_TRUE(first.StartupFinished) << first.Failure;
  EXPECT_EQ(first.Values["level_state"], "Menu");
  EXPECT_EQ(first.Values["launches"], "1");
  RunReport second = RunHeadless(Options(dir));
  ASSERT_TRUE(second.StartupFinished) << second.Failure;
  EXPECT_EQ(second.Values["level_state"], "Menu");
  EXPECT_EQ(second.Values["launches"], "2");
  for (const char* key : kSlots) EXPECT_NE(second.Values["pref_keys"].find(key), std::string::npos) << key;
  EXPECT_EQ(second.Values["invalid_save_screen"], "hidden");
}

TEST_F(HeadlessRunTest, GarbageSlotKeepsStartupGoingAndSurvivesOnDisk) {
  const std::string garbage = "this%20is%20not%20a%20save!!";
  {
    // A complete run first fills the slots with good data, then one is spoilt. The block closes
    // the store before the next run opens the same file.
    RunReport fresh = RunHeadless(Options(dir));
    ASSERT_TRUE(fresh.StartupFinished);
    SqlitePreferenceStore store(dir / "preferences.sqlite");
    store.SetString("SavedData_Level", garbage);
  }
  RunReport r = RunHeadless(Options(dir));
  ASSERT_TRUE(r.StartupFinished) << r.Failure;
  EXPECT_EQ(r.Values["level_state"], "Menu");
  EXPECT_EQ(r.Values["invalid_save_screen"], "shown");
  EXPECT_EQ(r.Values["launches"], "2");  // the other slots loaded
  SqlitePreferenceStore store(dir / "preferences.sqlite");
  EXPECT_EQ(store.GetString("SavedData_Level"), garbage);  // never overwritten, not even on quit
}

TEST(ClearSaveData, InvalidSaveButtonResetsEverySlotToDefaults) {
  Log::SetEcho(false);
  auto store = std::make_unique<MemoryPreferenceStore>();
  store->SetString("SavedData_Level", "garbage");
  // The bad slot has to be in the store before the harness takes it over, because start-up is what
  // finds it and shows the screen.
  GameHarness game(std::move(store));
  ASSERT_TRUE(game.Start());
  GameManager* gm = GameManager::Instance;
  ASSERT_TRUE(gm->InvalidSaveScreen->ActiveSelf());
  // A value that differs from the default, so the check for 0 below proves that memory was reset
  // and not just the store.
  SaveDataManager::Instance->CoinInfo = 999;
  MenuButtonHandler::ClearSaveData();
  EXPECT_FALSE(gm->InvalidSaveScreen->ActiveSelf());
  EXPECT_FALSE(SaveDataManager::Instance->HasUnreadableSlots());
  SaveDataManager* sdm = SaveDataManager::Instance;
  for (const char* key : kSlots) {
    ASSERT_TRUE(game.Prefs().HasKey(key)) << key;
    EXPECT_NE(game.Prefs().GetString(key), "garbage");
  }
  EXPECT_EQ(sdm->CoinInfo, 0);
  EXPECT_EQ(sdm->LevelInfo.size(), game.Content().Levels.size());
  EXPECT_TRUE(sdm->PlaneInfo[0].IsOwned);  // the starter is granted again
  // Reads the slot back from the store, to show that the defaults were written there as well. The
  // type is asserted first because std::get throws on any other alternative.
  SaveRecord levels = sdm->DecryptString(game.Prefs().GetString("SavedData_Level"), SaveRecord{});
  ASSERT_TRUE(std::holds_alternative<std::vector<LevelDataStore>>(levels));
  for (auto& l : std::get<std::vector<LevelDataStore>>(levels)) EXPECT_FALSE(l.HasCompleted);
  Log::SetEcho(true);
}

TEST(HeadlessBinary, ExitsNonZeroWithAMessageWhenStartupCannotFinish) {
  fs::path exe = fs::path(TV_BUILD_DIR) / "tervalis";
  ASSERT_TRUE(fs::exists(exe));
  fs::path dir = TempDir("bin");
  fs::path out = dir / "out.txt";
  // The content folder named here does not exist, which is what stops start-up. Both streams go to
  // one file, so the message is found on either.
  std::string cmd = "'" + exe.string() + "' --headless --data-dir '" + dir.string() + "' --content '" +
                    (dir / "missing").string() + "' > '" + out.string() + "' 2>&1";
  int status = std::system(cmd.c_str());
  // Tells an exit of the program's own from a death by signal, where the exit code would mean
  // nothing.
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_NE(WEXITSTATUS(status), 0);
  std::ifstream in(out);
  std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_NE(text.find("Start-up could not finish"), std::string::npos) << text;
  fs::remove_all(dir);
}

// A save file that cannot be used: the run says so in its report, the player is told once on
// screen where the file is, and the file stays as it was.
TEST_F(HeadlessRunTest, SavingOffIsReportedAndThePlayerToldOnce) {
  const fs::path file = dir / "preferences.sqlite";
  // These bytes are no SQLite database. The temporary stream closes at the end of the statement,
  // so they are on disk before the run starts.
  std::ofstream(file, std::ios::binary) << std::string(5000, 'G');
  RunReport r = RunHeadless(Options(dir));
  ASSERT_TRUE(r.StartupFinished) << r.Failure;
  // Searching backwards from position 0 can match just at the start, so this means "begins with";
  // the reason after the file name is left open.
  EXPECT_EQ(r.Values["saving"].rfind("off (" + file.string() + ": ", 0), 0u) << r.Values["saving"];

  OpenedPreferenceStore opened = OpenPreferenceStore(dir);
  ASSERT_TRUE(opened.IsFallback);
  GameHarness game;
  // Goes between building the harness and starting it, so that start-up already sees the fallback
  // store and the reason saving is off.
  Preferences::Install(std::move(opened.Store), opened.Off());
  ASSERT_TRUE(game.Start());
  MessagePopupHandler* popup = MessagePopupHandler::Instance;
  ASSERT_NE(popup, nullptr);
  ASSERT_TRUE(popup->IsShowing());
  const GameTexts& texts = game.Content().Texts;
  EXPECT_EQ(popup->TitleText, Format::ToLower(texts.Get("SavingOffTitle")));
  EXPECT_NE(popup->BodyText.find(Format::ToLower(file.string())), std::string::npos) << popup->BodyText;
  // The placeholder in the text must have been replaced by the path.
  EXPECT_EQ(popup->BodyText.find("{file}"), std::string::npos);
  popup->Close();
  // Gives a second notice time to appear; the popup has to stay closed.
  game.Step(120);
  EXPECT_FALSE(popup->IsShowing());
  // The whole content is compared after both the headless run and the harness have met the file.
  EXPECT_EQ(std::string(5000, 'G'), [&] {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }());
}

TEST_F(HeadlessRunTest, AWorkingSaveFileReportsSavingOnAndShowsNoNotice) {
  RunReport r = RunHeadless(Options(dir));
  EXPECT_EQ(r.Values["saving"], "on");
  GameHarness game;
  ASSERT_TRUE(game.Start());
  // Start-up may show some other popup, so the test accepts one as long as its title is not that
  // of the saving notice.
  EXPECT_TRUE(!MessagePopupHandler::Instance->IsShowing() ||
              MessagePopupHandler::Instance->TitleText != Format::ToLower(game.Content().Texts.Get("SavingOffTitle")));
}
