// The HD map's download against the test server, as the player answers the questions: every row
// prints what the player and the save are left with.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <thread>

#include <unistd.h>

#include "persistence/SaveDataManager.h"
#include "platform/assets/BundleCache.h"
#include "platform/render/QualitySettings.h"
#include "platform/storage/MemoryPreferenceStore.h"
#include "platform/storage/Preferences.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Sprite.h"
#include "platform/widgets/WidgetDefs.h"
#include "shell/GameManager.h"
#include "support/AssetServer.h"
#include "support/GameHarness.h"
#include "ui/MenuButtonHandler.h"
#include "ui/MessagePopupHandler.h"
#include "ui/QuestionPopupManager.h"
#include "world/DownloadProgressManager.h"
#include "world/MapChunkManager.h"
#include "world/SetHDMapButtonState.h"

namespace tv {
namespace {

const std::filesystem::path kServed = std::filesystem::path(TV_BUILD_DIR) / "baked" / "hd";
// The name the cache gives the stored bundle. Both CachedBundle and Strays depend on it: if it
// differed, a good download would print as absent and its file would count as a stray.
const char* const kBundleFile = "mountolympusmap.hd.v0";

// Copies the save key by key into a store of its own, so that it outlives the game it came from.
std::unique_ptr<PreferenceStore> CopyOf(PreferenceStore& from) {
  auto to = std::make_unique<MemoryPreferenceStore>();
  for (const std::string& key : from.Keys()) to->SetString(key, from.GetString(key));
  return to;
}

// One game on a cache folder of the row's own, with the test server in front of it.
class HdRun {
 public:
  HdRun(const std::string& name, const std::string& fault)
      // Of this process alone: other build trees may run the same table at the same time.
      : cache_(std::filesystem::path(::testing::TempDir()) /
               ("hd-download-" + std::to_string(::getpid()) + "-" + name)) {
    // Clears what an earlier run with the same process id may have left, which could otherwise
    // pass for a cached map.
    std::filesystem::remove_all(cache_);
    std::string error;
    server_ = std::make_unique<AssetServer>();
    // ASSERT macros return from the function and cannot be used in a constructor, so a failed
    // start is recorded with ADD_FAILURE.
    if (!server_->Start({.Root = kServed, .Fault = fault, .LifetimeSeconds = 240}, error))
      ADD_FAILURE() << "the test server did not start: " << error;
  }
  ~HdRun() { std::filesystem::remove_all(cache_); }

  // Starts (or restarts, keeping the save) the game.
  void Start() {
    // The save is copied before the old game goes, and the old game goes before the new one is
    // made, because the managers are reached through static Instance pointers. The cache folder is
    // set before the game starts, so that the start-up scan looks in the row's own folder.
    std::unique_ptr<PreferenceStore> saved = game_ ? CopyOf(game_->Prefs()) : nullptr;
    game_.reset();
    game_ = std::make_unique<GameHarness>(std::move(saved));
    game_->GetEngine().GetResources().Bundles().SetDirectory(cache_);
    ASSERT_TRUE(game_->Start());
    Chunks().AssetServerURL = server_->Address();
    // Requests are counted from the latest start, so a restarted game that uses its cached copy
    // prints 0.
    requestsBefore_ = server_->Requests();
  }
  MapChunkManager& Chunks() { return *MapChunkManager::Instance; }
  BundleCache& Cache() { return game_->GetEngine().GetResources().Bundles(); }
  GameHarness& Game() { return *game_; }
  AssetServer& Server() { return *server_; }
  std::filesystem::path CachedBundle() const { return cache_ / kBundleFile; }

  // Sets the question directly and presses yes, without going through the menu that would ask it.
  void Answer(QuestionPopupManager::QuestionTypes q) {
    QuestionPopupManager::Instance->ActiveQuestion = q;
    QuestionPopupManager::Instance->OnYesClick();
  }
  // The player says yes to the download and waits for it to end.
  void Download(int starts = 1) {
    // Repeated answers come with no frame between them, so the second one arrives while the first
    // download is still under way.
    for (int i = 0; i < starts; ++i) Answer(QuestionPopupManager::QuestionTypes::DownloadHDMap);
    WaitForDownload();
  }
  void WaitForDownload() {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(180);
    // Lets the accepted answer take effect first. Otherwise the loop could find no download
    // running and end at once.
    game_->Step(3);
    // The limit is in real time, as the transfer does not follow the game's stepped clock, and the
    // short sleep gives it time to move on. The 180 seconds stay below the server's lifetime of
    // 240.
    while (Chunks().IsHDMapDownloading() && std::chrono::steady_clock::now() < until) {
      game_->Step(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    game_->Step(1);
    EXPECT_FALSE(Chunks().IsHDMapDownloading()) << "the download did not end";
  }
  // The start-up check of the cached copy runs beside the game for a moment.
  void WaitForTheScan() {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!Cache().Ready() && std::chrono::steady_clock::now() < until) {
      game_->Step(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Gives the game two frames to act on the scan's result before a row reads the flags.
    game_->Step(2);
    EXPECT_TRUE(Cache().Ready());
  }
  // Closes the download's own popup, so that the title printed later can only come from the step
  // after it.
  void DismissPopup() {
    if (MessagePopupHandler::Instance) MessagePopupHandler::Instance->Close();
  }

  // Decrypts the stored text instead of asking the manager for its current value, so the row shows
  // what a restart would find.
  bool SavedFlag() {
    SaveDataManager* sdm = SaveDataManager::Instance;
    const std::string text = game_->Prefs().GetString("SavedData_Analytics");
    const SaveRecord r = sdm->DecryptString(text, AnalyticsStore{});
    return std::get<AnalyticsStore>(r).HasDownloadedHDMap;
  }
  // What is in the cache folder besides the bundle (a partial file would be a fault).
  std::vector<std::string> Strays() const {
    std::vector<std::string> out;
    std::error_code ec;
    if (std::filesystem::is_directory(cache_, ec))
      for (const auto& f : std::filesystem::directory_iterator(cache_, ec))
        if (f.path().filename() != kBundleFile) out.push_back(f.path().filename().string());
    return out;
  }

  // popup: the title as the message popup shows it (lower-cased), or none.
  std::string Line(const std::string& name, bool ok) {
    const MessagePopupHandler* popup = MessagePopupHandler::Instance;
    const std::string title = popup && popup->IsShowing() ? popup->TitleText : "none";
    std::error_code ec;
    return "hd-download case=" + name + " result=" + (ok ? "ok" : "failed") + " popup=\"" + title +
           "\" cache=" + (std::filesystem::exists(CachedBundle(), ec) ? "present" : "absent") +
           " available=" + (Chunks().IsHDMapAvailable ? "1" : "0") + " saved=" + (SavedFlag() ? "1" : "0") +
           " quality=" + QualitySettings::Current().Name +
           " requests=" + std::to_string(server_->Requests() - requestsBefore_);
  }

 private:
  std::filesystem::path cache_;
  // Members are destroyed in reverse order, so the game goes before the server it downloads from.
  std::unique_ptr<AssetServer> server_;
  std::unique_ptr<GameHarness> game_;
  int requestsBefore_ = 0;
};

// One case of the table: the fault the server plays, the steps taken in the game and the line
// expected afterwards.
struct Row {
  const char* Name;
  std::string Fault;
  // Plays the row on a started game; returns whether what it tried came off.
  std::function<bool(HdRun&)> Play;
  const char* Expected;  // the line after "case=NAME "
};

bool Downloaded(HdRun& run) {
  run.Download();
  return run.Chunks().IsHDMapAvailable;
}

// The failed downloads share one outcome: no cached file, both flags at 0 and the quality back at
// High. Where they print requests=1, the game did not try again by itself.
const Row kRows[] = {
    {"success", "none", Downloaded,
     "result=ok popup=\"download started!\" cache=present available=1 saved=1 quality=High requests=1"},
    {"not-found", "404", Downloaded,
     "result=failed popup=\"download failed!\" cache=absent available=0 saved=0 quality=High requests=1"},
    {"truncated", "truncate=1000000", Downloaded,
     "result=failed popup=\"download failed!\" cache=absent available=0 saved=0 quality=High requests=1"},
    {"dropped", "drop-after=3000000", Downloaded,
     "result=failed popup=\"download failed!\" cache=absent available=0 saved=0 quality=High requests=1"},
    {"wrong-bytes", "corrupt", Downloaded,
     "result=failed popup=\"download failed!\" cache=absent available=0 saved=0 quality=High requests=1"},
    {"wrong-size", "none",
     [](HdRun& run) {
       // The served bytes are intact here. The expected size alone is off by one, so the size
       // check has to refuse the file.
       run.Chunks().HDMapBundle.Size += 1;
       return Downloaded(run);
     },
     "result=failed popup=\"download failed!\" cache=absent available=0 saved=0 quality=High requests=1"},
    {"stall", "stall",
     [](HdRun& run) {
       // Shortens the stall limit to one second, far below the 180 seconds that WaitForDownload
       // allows.
       run.Chunks().HDMapStallSeconds = 1;
       return Downloaded(run);
     },
     "result=failed popup=\"download failed!\" cache=absent available=0 saved=0 quality=High requests=1"},
    {"plain-http-elsewhere", "none",
     [](HdRun& run) {
       // The .invalid domain is reserved and never resolves. The printed count is the test
       // server's, which this address does not name, so it stays 0.
       run.Chunks().AssetServerURL = "http://assets.tervalis.invalid:8080";
       return Downloaded(run);
     },
     "result=failed popup=\"download failed!\" cache=absent available=0 saved=0 quality=High requests=0"},
    {"two-starts", "none",
     [](HdRun& run) {
       run.Download(2);
       // Checks the manager's own count as well as the server's, which is compared through the
       // printed line.
       return run.Chunks().IsHDMapAvailable && run.Chunks().HDMapRequests() == 1;
     },
     "result=ok popup=\"download started!\" cache=present available=1 saved=1 quality=High requests=1"},
    {"quality-changed-meanwhile", "none",
     [](HdRun& run) {
       run.Answer(QuestionPopupManager::QuestionTypes::DownloadHDMap);
       // Three frames let the download begin and lower the quality before the player picks another
       // one.
       run.Game().Step(3);
       EXPECT_STREQ(QualitySettings::Current().Name.c_str(), "Low") << "the download runs at Low";
       // A choice made during the download has to survive its end, so the row expects Mid and not
       // the High that the other rows return to.
       GameManager::Instance->SetQualityLevel(QualityLevels::Mid, true);
       run.WaitForDownload();
       return run.Chunks().IsHDMapAvailable;
     },
     "result=ok popup=\"download started!\" cache=present available=1 saved=1 quality=Mid requests=1"},
    {"remove-while-held", "none",
     [](HdRun& run) {
       run.Download();
       run.DismissPopup();
       // Opens the cached bundle a second time and keeps a reference to it, so the removal finds
       // it in use. The bundle is read from the cache folder, which is why requests stays at 1.
       auto open = run.Cache().LoadFromCache(run.Chunks().AssetServerURL + MapChunkManager::ChunkBundlePath, 0);
       run.Game().Step(3);
       std::shared_ptr<AssetBundle> held = open->Bundle();
       EXPECT_TRUE(held) << open->Error();
       run.Answer(QuestionPopupManager::QuestionTypes::RemoveHDMap);
       // Read while the bundle is still held. A refused removal must leave the file, the flag and
       // the save as they were.
       const bool removed = !run.Chunks().IsHDMapAvailable;
       if (held) held->Unload(false);
       return removed;
     },
     "result=failed popup=\"failed to remove hd map!\" cache=present available=1 saved=1 quality=High requests=1"},
    {"remove", "none",
     [](HdRun& run) {
       run.Download();
       // Without this the download's title would still be showing, and popup="none" could not tell
       // that the removal raised no message.
       run.DismissPopup();
       run.Answer(QuestionPopupManager::QuestionTypes::RemoveHDMap);
       return !run.Chunks().IsHDMapAvailable;
     },
     "result=ok popup=\"none\" cache=absent available=0 saved=0 quality=High requests=1"},
    {"restart-cached", "none",
     [](HdRun& run) {
       run.Download();
       // The new game gets the old save and the same cache folder, so requests=0 shows that the
       // map came from the cached copy.
       run.Start();
       run.WaitForTheScan();
       return run.Chunks().IsHDMapAvailable;
     },
     "result=ok popup=\"none\" cache=present available=1 saved=1 quality=High requests=0"},
    {"restart-corrupted", "none",
     [](HdRun& run) {
       run.Download();
       {
         // Opening for both reading and writing keeps the existing content, where writing alone
         // would empty the file. The inner block closes the file, so the change is on disk before
         // the restart.
         std::fstream f(run.CachedBundle(), std::ios::in | std::ios::out | std::ios::binary);
         // Replaces one byte and leaves the size as it was, so the damage can only be found by
         // checking the content. The row relies on that byte not being 0x7f already.
         f.seekp(4096);
         f.put('\x7f');
       }
       run.Start();
       // The scan drops the damaged copy and clears the saved flag, and no new download begins:
       // the row expects requests=0.
       run.WaitForTheScan();
       return run.Chunks().IsHDMapAvailable;
     },
     "result=failed popup=\"none\" cache=absent available=0 saved=0 quality=High requests=0"},
};

TEST(HdDownload, EveryRowLeavesTheFlagsTheSaveTheQualityAndTheCacheRight) {
  // Checked first, because without the baked bundle the server has nothing to serve and the rows
  // would fail for an unrelated reason.
  ASSERT_TRUE(std::filesystem::exists(kServed / "assetbundles/com.Quelbo.Tervalis/mountolympusmap.hd"))
      << "the build bakes the HD map into " << kServed;
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.Name);
    HdRun run(row.Name, row.Fault);
    run.Start();
    // An ASSERT inside Start leaves Start alone, so the test has to look for the failure here
    // before it uses the game.
    if (::testing::Test::HasFatalFailure()) return;
    const bool ok = row.Play(run);
    const std::string line = run.Line(row.Name, ok);
    std::printf("%s\n", line.c_str());
    EXPECT_EQ(line, std::string("hd-download case=") + row.Name + " " + row.Expected);
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(run.Strays().empty()) << "left in the cache: " << run.Strays().front();
    EXPECT_FALSE(run.Chunks().IsHDMapDownloading());
    EXPECT_FALSE(DownloadProgressManager::Instance->IsShowing());
  }
}

TEST(HdDownload, TheProgressReadsTheRoundedPercentage) {
  struct Case {
    float Progress;
    const char* Text;
  };
  // Exact halves go to the even number: 12.5 becomes 12 and 37.5 becomes 38. Both 0.125 and 0.375
  // are exact in binary, so the halves are true ones, while 42.6 simply rounds up to 43.
  const Case cases[] = {
      {0.0f, "HD map downloading.. [FFFF00](0%)[-]"},    {0.426f, "HD map downloading.. [FFFF00](43%)[-]"},
      {0.125f, "HD map downloading.. [FFFF00](12%)[-]"}, {0.375f, "HD map downloading.. [FFFF00](38%)[-]"},
      {1.0f, "HD map downloading.. [FFFF00](100%)[-]"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DownloadProgressManager::ProgressText("HD map downloading", c.Progress), c.Text) << c.Progress;
}

// The options button offers what the map's state allows.
TEST(HdDownload, TheButtonOffersTheDownloadOrTheRemoval) {
  GameHarness game;
  ASSERT_TRUE(game.Start());
  Scene& scene = game.GetEngine().GetScene();
  GameObject* button = scene.CreateObject("HD Button (test)");
  auto* state = button->AddComponent<SetHDMapButtonState>();
  state->SelfLabel = AddLabel(scene, &button->GetTransform(), {.name = "Text"});
  // Starts with a sprite that neither case expects, so a match shows that UpdateState replaced it.
  state->SelfSprite = AddSprite(scene, &button->GetTransform(), {.name = "Icon", .sprite = "white"});
  state->SelfButtonHandler = button->AddComponent<MenuButtonHandler>();
  struct Case {
    bool Available;
    const char* Text;
    const char* Sprite;
    Color Tint;
    MenuButtonHandler::ButtonAction Action;
  };
  const Case cases[] = {
      {false, "Download HD map\n[44DD44](free)[-] [FFAA00](150 MB)[-]", "Downloading Updates-104",
       Color(0.321f, 0.772f, 0.239f), MenuButtonHandler::ButtonAction::DownloadHDMap},
      {true, "Remove HD Map\n[FFAA00](Revert to standard)[-]", "Delete-104", Color(0.772f, 0.239f, 0.239f),
       MenuButtonHandler::ButtonAction::RemoveHDMap},
  };
  for (const Case& c : cases) {
    // Sets the flag directly, with no download. Both cases use the same button, so the second one
    // also shows that the text, sprite, tint and action are replaced when the state changes.
    MapChunkManager::Instance->IsHDMapAvailable = c.Available;
    state->UpdateState();
    EXPECT_EQ(state->SelfLabel->Text(), c.Text);
    EXPECT_EQ(state->SelfSprite->SpriteName(), c.Sprite);
    EXPECT_EQ(state->SelfSprite->GetColor(), c.Tint);
    EXPECT_EQ(state->SelfButtonHandler->CurrentButtonAction, c.Action);
  }
}

}  // namespace
}  // namespace tv
