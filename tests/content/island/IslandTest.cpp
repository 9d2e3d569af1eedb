/*
 * Tests the baked island terrain against the content it was made from, and the meshes built from
 * it. Content and bake are loaded once and shared by the tests, which only read them; the file
 * test does its damage in a temporary directory. Heights are compared with the terrain function
 * first, then through ground meshes at three qualities and through the runway meshes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "content/island/ChunkSurface.h"
#include "content/island/IslandTerrain.h"
#include "content/island/TerrainBake.h"
#include "content/island/WorldChecks.h"
#include "content/island/WorldContent.h"
#include "content/scene/GameScene.h"
#include "platform/render/Mesh.h"

namespace tv {
namespace {

namespace fs = std::filesystem;

fs::path ContentDir() {
  // Without the variable the path is relative, so the tests must run from the directory that holds
  // "content".
  if (const char* d = std::getenv("TV_SOURCE_DIR")) return fs::path(d) / "content";
  return "content";
}

// The island as the build baked it, with the content it was made from.
class BakedIsland : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string error;
    content_ = new WorldContent;
    ASSERT_TRUE(LoadWorldContent(ContentDir(), *content_, error)) << error;
    // The key ties the bake to the content just loaded, so a terrain file made from other content
    // fails here.
    bake_ = TerrainBake::Read(DefaultAssetDirectory() / "terrain.tvh", content_->Key(), error);
    ASSERT_TRUE(bake_) << error;
  }
  static void TearDownTestSuite() {
    delete content_;
    bake_.reset();
  }
  static WorldContent* content_;
  static std::shared_ptr<TerrainBake> bake_;
};
WorldContent* BakedIsland::content_ = nullptr;
std::shared_ptr<TerrainBake> BakedIsland::bake_;

TEST_F(BakedIsland, MeetsEveryCheck) {
  for (const auto& r :
       WorldChecks::All(*bake_, content_->World, content_->Airports.Airports, content_->Airports.Regions))
    EXPECT_TRUE(r.Ok) << r.Name << ": " << r.Detail;
}

// The bake is the terrain function sampled, nothing else: every sample off the chunk borders
// (which follow the low quality's vertices) is the function's value, bit for bit.
TEST_F(BakedIsland, HoldsTheTerrainFunctionsOwnValues) {
  IslandTerrain terrain(content_->World, content_->Airports.Airports);
  int checked = 0;
  // Unequal strides (gz 3, 40, 77 and gx 5, 46, 87) spread the samples over the island without
  // visiting them all.
  for (int gz = 3; gz < TerrainBake::GlobalSide; gz += 37)
    for (int gx = 5; gx < TerrainBake::GlobalSide; gx += 41) {
      if (gx % WorldGrid::ColliderCells == 0 || gz % WorldGrid::ColliderCells == 0) continue;
      const float want = terrain.Height(TerrainBake::SampleX(gx), TerrainBake::SampleX(gz));
      // The comparison is exact, and dividing then multiplying a float can change its last bit, so
      // the expected value takes that round trip too.
      ASSERT_EQ(bake_->GlobalHeight(gx, gz), want / WorldGrid::ContainerScale * WorldGrid::ContainerScale)
          << gx << " " << gz;
      ++checked;
    }
  // Guards against a loop that skipped nearly everything and so proved nothing.
  EXPECT_GT(checked, 2000);
}

TEST_F(BakedIsland, ReadRefusesOtherContentAndDamagedFiles) {
  const fs::path dir = fs::temp_directory_path() / ("tv_island_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::string error;
  ASSERT_TRUE(bake_->Write(dir / "good.tvh", error)) << error;
  ASSERT_TRUE(TerrainBake::Read(dir / "good.tvh", bake_->Key(), error)) << error;
  EXPECT_EQ(fs::file_size(dir / "good.tvh"), fs::file_size(DefaultAssetDirectory() / "terrain.tvh"));

  // Edits a copy in place: opening for both reading and writing keeps the old bytes, and the
  // stream closes on return, before the copy is read.
  auto damaged = [&](const char* name, auto&& edit) {
    fs::copy_file(dir / "good.tvh", dir / name, fs::copy_options::overwrite_existing);
    std::fstream f(dir / name, std::ios::in | std::ios::out | std::ios::binary);
    edit(f);
    return dir / name;
  };
  const float tooHigh = 1e6f;
  struct Case {
    fs::path File;
    uint64_t Key;
    const char* Expected;
  };
  const Case cases[] = {
      {dir / "missing.tvh", bake_->Key(), "not found"},
      {dir / "good.tvh", bake_->Key() + 1, "made from other content"},
      {damaged("magic.tvh", [](std::fstream& f) { f.write("XXXX", 4); }), bake_->Key(), "not a terrain bake"},
      {damaged("height.tvh",
               [&](std::fstream& f) {
                 // Overwrites four bytes and keeps the file's length, so the height itself has to
                 // be what is refused.
                 f.seekp(36 + 1000);
                 f.write(reinterpret_cast<const char*>(&tooHigh), 4);
               }),
       bake_->Key(), "a height outside the world's range"},
  };
  for (const Case& c : cases) {
    error.clear();
    EXPECT_FALSE(TerrainBake::Read(c.File, c.Key, error)) << c.File;
    EXPECT_NE(error.find(c.Expected), std::string::npos) << error;
  }
  // Comes after the loop, whose wrong-key case needs this file whole.
  fs::resize_file(dir / "good.tvh", fs::file_size(dir / "good.tvh") - 4);
  EXPECT_FALSE(TerrainBake::Read(dir / "good.tvh", bake_->Key(), error));
  EXPECT_NE(error.find("wrong length"), std::string::npos) << error;
  fs::remove_all(dir);
}

// A chunk drawn at any quality meets a neighbour drawn at any other along the same line.
TEST_F(BakedIsland, EveryQualityDrawsTheSameBorders) {
  struct Edge {
    int X, Y;
  };
  for (Edge e : {Edge{3, 3}, Edge{4, 5}, Edge{2, 6}}) {
    SCOPED_TRACE(std::to_string(e.X) + "," + std::to_string(e.Y));
    // The last argument is the vertex spacing: border point i is vertex i / 8, i / 2 or i of these
    // meshes.
    auto low = ChunkSurface::Ground(*bake_, e.X, e.Y, 8), high = ChunkSurface::Ground(*bake_, e.X, e.Y, 2),
         hd = ChunkSurface::Ground(*bake_, e.X, e.Y, 1);
    ASSERT_TRUE(low && high && hd);
    // The low quality's border vertex heights, and every finer border vertex between them.
    auto border = [](const Mesh& m, int i) { return m.Vertices[static_cast<size_t>(i)].y; };
    for (int i = 0; i <= 256; ++i) {
      // For i = 13, k is 8, next is 16 and t is 5/8. At i = 256 both ends are 256, and t = 0
      // avoids reading past the border.
      const int k = i / 8 * 8, next = std::min(k + 8, 256);
      const float a = border(*low, k / 8), b = border(*low, next / 8);
      const float t = next == k ? 0 : static_cast<float>(i - k) / 8;
      const float want = a + (b - a) * t;
      EXPECT_NEAR(border(*hd, i), want, 0.006f) << i;
      if (i % 2 == 0) { EXPECT_NEAR(border(*high, i / 2), want, 0.006f) << i; }
    }
  }
}

TEST_F(BakedIsland, RunwaysAreDrawnJustAboveTheirLevelledGround) {
  int drawn = 0;
  for (const AirportSiteData& a : content_->Airports.Airports)
    for (const RunwaySiteData& r : a.Runways) {
      const int cx = WorldGrid::CellOf(r.Position.x), cy = WorldGrid::CellOf(r.Position.z);
      auto mesh = ChunkSurface::Runways(content_->Airports.Airports, cx, cy);
      ASSERT_TRUE(mesh) << r.Name;
      for (const Vector3& v : mesh->Vertices) {
        // Mesh vertices are relative to the chunk's centre and scaled down, so they are brought
        // back to world units before the bake is asked for the ground height.
        const float wx = WorldGrid::CellCentre(cx) + v.x * WorldGrid::ContainerScale;
        const float wz = WorldGrid::CellCentre(cy) + v.z * WorldGrid::ContainerScale;
        EXPECT_NEAR(v.y * WorldGrid::ContainerScale, bake_->HeightAt(wx, wz) + ChunkSurface::RunwayLift, 0.1f);
      }
      ++drawn;
    }
  EXPECT_GE(drawn, 12);
}

}  // namespace
}  // namespace tv
