#include <gtest/gtest.h>

#include <set>
#include <utility>

#include <unistd.h>
#include <filesystem>
#include "app/TestFlight.h"
#include "app/WorldTrace.h"
#include "content/scene/GameScene.h"
#include "flight/FlightHandler.h"
#include "flight/FlightManager.h"
#include "missions/LevelManager.h"
#include "persistence/SaveDataManager.h"
#include "platform/assets/Resources.h"
#include "platform/core/Log.h"
#include "platform/loop/Time.h"
#include "platform/physics/HeightfieldCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Scene.h"
#include "roster/PlaneManager.h"
#include "support/GameHarness.h"
#include "ui/MenuScreenManager.h"
#include "world/MapChunkManager.h"

namespace tv {
namespace {

using ChunkStates = MapChunkDataStorageY::ChunkStates;
using Cells = std::set<std::pair<int, int>>;

// The real game with aircraft 0 flying (kinematic: only the test moves it) over the map.
class Streaming : public testing::Test {
 protected:
  void SetUp() override {
    Log::SetEcho(false);
    ASSERT_TRUE(game.Start());
    std::string failure;
    ASSERT_TRUE(TestFlight::Prepare(0, game.Content().Airports, failure)) << failure;
    game.Step(1);
    TestFlight::Start(game.Content().Airports);
    fh = FlightManager::Instance->CurrentFlightHandler();
    ASSERT_TRUE(fh && fh->SelfRigidbody);
    fh->SelfRigidbody->SetIsKinematic(true);
    chunks = MapChunkManager::Instance;
    ASSERT_TRUE(chunks);
  }
  void TearDown() override { Log::SetEcho(true); }

  void SetQuality(int q) { SaveDataManager::Instance->PlayerSettings.QualityLevel = static_cast<QualityLevels>(q); }
  void Place(Vector3 p) {
    fh->SelfRigidbody->SetPosition(p);
    fh->GetTransform().SetPosition(p);
    fh->PrevPlanePosition = p;
  }
  // Frames, holding the aircraft where it is.
  void Hold(Vector3 p, int frames) {
    for (int i = 0; i < frames; ++i) {
      Place(p);
      game.Step(1);
    }
  }
  Cells Upgraded() const {
    Cells out;
    for (int x = 0; x < 8; ++x)
      for (int y = 0; y < 8; ++y)
        if (chunks->MapChunk.X[static_cast<size_t>(x)].Y[static_cast<size_t>(y)].ChunkState != ChunkStates::LowQuality)
          out.insert({x, y});
    return out;
  }
  // The cell's object must be what its state says, with a handler that agrees.
  void ExpectConsistent() const {
    for (int x = 0; x < 8; ++x)
      for (int y = 0; y < 8; ++y) {
        const auto& cell = chunks->MapChunk.X[static_cast<size_t>(x)].Y[static_cast<size_t>(y)];
        ASSERT_TRUE(cell.ChunkObject) << x << "," << y;
        auto* h = cell.ChunkObject->GetComponent<MapChunkHandler>();
        ASSERT_TRUE(h);
        EXPECT_EQ(h->ChunkStateType, cell.ChunkState);
        EXPECT_EQ(h->MapChunkX, x);
        EXPECT_EQ(h->MapChunkY, y);
        EXPECT_TRUE(cell.ChunkObject->ActiveSelf());
        EXPECT_EQ(cell.CachedLowQualityChunkObject->ActiveSelf(), cell.ChunkState == ChunkStates::LowQuality);
      }
  }

  GameHarness game;
  FlightHandler* fh = nullptr;
  MapChunkManager* chunks = nullptr;
};

// Where the aircraft is against the four limits (7071, 9354, 11180 and 5000 for any other
// saved value): which cells are drawn finer after every cell has been looked at once.
TEST_F(Streaming, NearCellsUpgradeAndFarOnesFallBackByTheSavedQuality) {
  struct Case {
    const char* Where;
    Vector3 At;
    int Quality;
    Cells Expected;
  };
  const Cells four = {{3, 3}, {3, 4}, {4, 3}, {4, 4}};
  const Case cases[] = {
      {"centre of 3,3", {5250, 300, 5250}, 0, {{3, 3}}},
      {"centre of 3,3", {5250, 300, 5250}, 1, {{3, 3}}},
      {"centre of 3,3", {5250, 300, 5250}, 2, {{3, 3}, {2, 3}, {3, 2}, {3, 4}, {4, 3}}},
      {"centre of 3,3", {5250, 300, 5250}, 3, {{3, 3}}},
      {"edge of 3,3 and 3,4", {5250, 300, 0}, 0, {{3, 3}, {3, 4}}},
      {"edge of 3,3 and 3,4", {5250, 300, 0}, 2, {{3, 3}, {3, 4}}},
      {"edge of 3,3 and 3,4", {5250, 300, 0}, 3, {}},
      {"corner of four cells", {0, 300, 0}, 0, {}},
      {"corner of four cells", {0, 300, 0}, 1, four},
      {"corner of four cells", {0, 300, 0}, 2, four},
      {"5000 from 3,3", {5250 + 5000, 300, 5250}, 3, {}},  // at the limit counts as far
      {"4999 from 3,3", {5250 + 4999, 300, 5250}, 3, {{3, 3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Where) + " at quality " + std::to_string(c.Quality));
    SetQuality(c.Quality);
    Hold(c.At, 256 + chunks->HighQualityLoadFrames + 1);
    EXPECT_EQ(Upgraded(), c.Expected);
    ExpectConsistent();
  }
}

// Across several cells: every change happens by the rule, on its cell's own frame, and the
// finer chunks replace the low quality D frames after the look that asked for them.
TEST_F(Streaming, ACrossingChangesEachCellOnItsFrameByTheRule) {
  SetQuality(1);
  const float limit = MapChunkHandler::LoadLimitSquared(QualityLevels::Mid);
  const int d = chunks->HighQualityLoadFrames;
  ChunkWatcher watcher;
  watcher.Look(*chunks, Time::FrameCount());
  std::vector<std::pair<int64_t, Vector3>> flown;  // frame, aircraft position
  int upgrades = 0, fallbacks = 0;
  for (int i = 0; i < 1800; ++i) {
    const int64_t frame = Time::FrameCount();
    const Vector3 p(-20000 + 25.0f * i, 1500, -3000 + 4.0f * i);
    Place(p);
    flown.push_back({frame, p});
    game.Step(1);
    for (const auto& c : watcher.Look(*chunks, frame)) {
      const Vector3 centre = chunks->CellPosition(c.X, c.Y, 0);
      auto near = [&](int64_t at) {
        const Vector3 q = flown[static_cast<size_t>(at - flown.front().first)].second;
        return (centre.x - q.x) * (centre.x - q.x) + (centre.z - q.z) * (centre.z - q.z) < limit;
      };
      if (c.State == ChunkStates::LowQuality) {
        ++fallbacks;
        EXPECT_TRUE(MapChunkHandler::IsExaminationFrame(c.Frame, c.X, c.Y)) << c.Frame;
        EXPECT_FALSE(near(c.Frame)) << c.X << "," << c.Y;
      } else {
        ++upgrades;
        EXPECT_EQ(c.State, ChunkStates::HighQuality);
        EXPECT_TRUE(MapChunkHandler::IsExaminationFrame(c.Frame - d, c.X, c.Y)) << c.Frame;
        EXPECT_TRUE(near(c.Frame - d)) << c.X << "," << c.Y;
      }
    }
  }
  EXPECT_GT(upgrades, 4);
  EXPECT_GT(fallbacks, 2);
  ExpectConsistent();
}

TEST_F(Streaming, NothingChangesOutsideAFlight) {
  SetQuality(2);
  LevelManager::Instance->SetLevelState(LevelManager::PlayerLevelStates::Menu);
  Hold({0, 300, 0}, 300);
  EXPECT_TRUE(Upgraded().empty());
  // No aircraft chosen: the handlers have no one to measure against.
  LevelManager::Instance->SetLevelState(LevelManager::PlayerLevelStates::Ingame);
  PlaneManager::Instance->CurrentPlane = -1;
  Hold({0, 300, 0}, 300);
  EXPECT_TRUE(Upgraded().empty());
  PlaneManager::Instance->CurrentPlane = 99;
  Hold({0, 300, 0}, 300);
  EXPECT_TRUE(Upgraded().empty());
}

// Leaving the flight while finer chunks are loading: the loads stop with the map, nothing is
// left half done, and the next flight loads again.
TEST_F(Streaming, QuittingMidLoadLeavesTheGridWhole) {
  SetQuality(1);
  // Cells 3,3 and 4,4 upgraded; 3,4 and 4,3 just asked for their finer chunks, which have not
  // arrived yet.
  while (Time::FrameCount() % 256 != 20) Hold({0, 300, 60000}, 1);
  while (Time::FrameCount() % 256 != 33) Hold({0, 300, 0}, 1);
  ASSERT_EQ(Upgraded(), (Cells{{3, 3}}));
  LevelManager::Instance->QuitLevel();
  game.Step(30);
  ExpectConsistent();
  // A mission shows the map again when it loads.
  MenuScreenManager::Instance->MainMap->SetActive(true);
  std::string failure;
  ASSERT_TRUE(TestFlight::Prepare(0, game.Content().Airports, failure)) << failure;
  game.Step(1);
  TestFlight::Start(game.Content().Airports);
  fh = FlightManager::Instance->CurrentFlightHandler();
  fh->SelfRigidbody->SetIsKinematic(true);
  Hold({0, 300, 0}, 300);
  EXPECT_EQ(Upgraded(), (Cells{{3, 3}, {3, 4}, {4, 3}, {4, 4}}));
  ExpectConsistent();
}

TEST_F(Streaming, AskingForTheStateACellAlreadyHasOnlyLogs) {
  Log::Capture log;
  chunks->UnLoadMapChunk(2, 5);
  EXPECT_TRUE(log.Contains("MapChunk X: 2, Y:5 is already in a LowQuality state!"));
  chunks->LoadMapChunk(2, 5);
  EXPECT_EQ(Upgraded(), (Cells{{2, 5}}));
  chunks->LoadMapChunk(2, 5);
  EXPECT_TRUE(log.Contains("MapChunk X:2, Y:5 is already loaded in a HighQuality state!"));
  chunks->UnLoadMapChunk(2, 5);
  game.Step(1);
  EXPECT_TRUE(Upgraded().empty());
  ExpectConsistent();
  chunks->PrepareChunkData();
  EXPECT_TRUE(log.Contains("MapChunk data already exists! Clearing MapChunk data."));
  for (const auto& column : chunks->MapChunk.X)
    for (const auto& cell : column.Y) EXPECT_EQ(cell.ChunkState, ChunkStates::None);
}

// The HD map from the build's bundle, through a cache folder of this test's own.
class HDStreaming : public Streaming {
 protected:
  void SetUp() override {
    cache = std::filesystem::temp_directory_path() / ("tv_bundles_" + std::to_string(::getpid()));
    std::filesystem::create_directories(cache);
    Streaming::SetUp();
    game.GetEngine().GetResources().Bundles().SetDirectory(cache);
  }
  void TearDown() override {
    std::filesystem::remove_all(cache);
    Streaming::TearDown();
  }
  void FillCache() {
    const auto baked = DefaultAssetDirectory() / "hd/assetbundles/com.Quelbo.Tervalis/mountolympusmap.hd";
    std::filesystem::create_symlink(std::filesystem::absolute(baked), cache / "mountolympusmap.hd.v0");
  }
  void HaveHDMap(bool yes) {
    chunks->IsHDMapAvailable = yes;
    SaveDataManager::Instance->PlayerAnalytics.HasDownloadedHDMap = yes;
  }
  ChunkStates State(int x, int y) const {
    return chunks->MapChunk.X[static_cast<size_t>(x)].Y[static_cast<size_t>(y)].ChunkState;
  }
  std::filesystem::path cache;
};

// Near cells load their HD chunks one at a time, each with the game's grass over its ground and
// the very heights the built-in qualities collide with.
TEST_F(HDStreaming, NearCellsLoadHDChunksOneAtATimeOverTheSameCollider) {
  FillCache();
  HaveHDMap(true);
  SetQuality(1);
  ChunkWatcher watcher;
  watcher.Look(*chunks, Time::FrameCount());
  std::set<int64_t> frames;
  for (int i = 0; i < 300; ++i) {
    const int64_t frame = Time::FrameCount();
    Hold({0, 300, 0}, 1);
    EXPECT_FALSE(chunks->IsHDMapLoading() && i > 290);
    for (const auto& c : watcher.Look(*chunks, frame)) {
      EXPECT_EQ(c.State, ChunkStates::HighDefinition);
      EXPECT_TRUE(frames.insert(c.Frame).second) << "two HD chunks arrived in frame " << c.Frame;
    }
  }
  EXPECT_EQ(Upgraded(), (Cells{{3, 3}, {3, 4}, {4, 3}, {4, 4}}));
  ExpectConsistent();
  const auto& cell = chunks->MapChunk.X[3].Y[3];
  auto* r = cell.ChunkObject->GetComponentInChildren<MeshRenderer>();
  ASSERT_TRUE(r);
  EXPECT_EQ(r->SharedMaterial()->GetTexture("_OverlayTex"), chunks->GrassTexture);
  auto* hd = cell.ChunkObject->GetComponentInChildren<HeightfieldCollider>();
  auto* low = cell.CachedLowQualityChunkObject->GetComponentInChildren<HeightfieldCollider>(true);
  ASSERT_TRUE(hd && low);
  EXPECT_EQ(hd->Data()->Heights, low->Data()->Heights);
  EXPECT_EQ(chunks->GetScene().Find("HD X3 Y3")->GetTransform().Position(),
            cell.CachedLowQualityChunkObject->GetTransform().Position());
  EXPECT_EQ(game.GetEngine().GetResources().Bundles().OpenBundles(), 0);

  // The HD map removed: the HD cells fall back to the built-in high quality.
  HaveHDMap(false);
  Hold({0, 300, 0}, 260);
  EXPECT_EQ(Upgraded(), (Cells{{3, 3}, {3, 4}, {4, 3}, {4, 4}}));
  EXPECT_EQ(State(3, 3), ChunkStates::HighQuality);
  ExpectConsistent();
}

TEST_F(HDStreaming, ADownloadReturnsEveryCellToTheLowQuality) {
  SetQuality(1);
  Hold({0, 300, 0}, 260);
  ASSERT_EQ(Upgraded().size(), 4u);
  chunks->SetHDMapDownloading(true);
  Hold({0, 300, 0}, 256);
  EXPECT_TRUE(Upgraded().empty());
  // Nothing is upgraded while it runs.
  Hold({0, 300, 0}, 256);
  EXPECT_TRUE(Upgraded().empty());
  ExpectConsistent();
}

// No copy in the cache: the HD map counts as not downloaded (and is saved so), the loading flag
// is let go, and the cell keeps its low quality until it is shown anew.
TEST_F(HDStreaming, AnEmptyCacheForgetsTheHDMap) {
  HaveHDMap(true);
  SetQuality(1);
  Log::Capture log;
  Hold({0, 300, 0}, 260);
  EXPECT_TRUE(log.Contains(LogType::Error, "Failed to download HD map chunk!no copy of mountolympusmap.hd.v0"));
  EXPECT_FALSE(chunks->IsHDMapAvailable);
  EXPECT_FALSE(chunks->IsHDMapLoading());
  EXPECT_FALSE(SaveDataManager::Instance->PlayerAnalytics.HasDownloadedHDMap);
  // The first cell that tried stays low; the rest load the built-in high quality.
  Cells upgraded = Upgraded();
  EXPECT_EQ(upgraded.size(), 3u);
  for (const auto& c : upgraded) EXPECT_EQ(State(c.first, c.second), ChunkStates::HighQuality);
}

// Leaving the flight while an HD chunk loads: the flag is let go with the stopped task, so a
// later flight loads HD chunks again.
TEST_F(HDStreaming, QuittingMidHDLoadDoesNotBlockLaterLoads) {
  FillCache();
  HaveHDMap(true);
  SetQuality(1);
  while (Time::FrameCount() % 256 != 20) Hold({0, 300, 60000}, 1);
  while (Time::FrameCount() % 256 != 29) Hold({0, 300, 0}, 1);
  ASSERT_TRUE(chunks->IsHDMapLoading());
  LevelManager::Instance->QuitLevel();
  game.Step(5);
  EXPECT_FALSE(chunks->IsHDMapLoading());
  EXPECT_EQ(game.GetEngine().GetResources().Bundles().OpenBundles(), 0);
  MenuScreenManager::Instance->MainMap->SetActive(true);
  std::string failure;
  ASSERT_TRUE(TestFlight::Prepare(0, game.Content().Airports, failure)) << failure;
  game.Step(1);
  TestFlight::Start(game.Content().Airports);
  fh = FlightManager::Instance->CurrentFlightHandler();
  fh->SelfRigidbody->SetIsKinematic(true);
  Hold({0, 300, 0}, 300);
  EXPECT_EQ(State(3, 3), ChunkStates::HighDefinition);
  EXPECT_EQ(Upgraded().size(), 4u);
  ExpectConsistent();
}

}  // namespace
}  // namespace tv
