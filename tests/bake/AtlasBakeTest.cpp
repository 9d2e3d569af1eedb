/*
 * Tests how sprites get into the atlas, from the scan of source text for sprite names, through the
 * packing of rectangles onto pages, to the finished bake with its index and page images. Some
 * tests read what the build has already baked under TV_BUILD_DIR, so the build's bake has to run
 * before them. Others bake into fresh temporary folders or hand small made-up images straight to
 * the packer, where the right positions and paddings can be worked out by hand.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include <nlohmann/json.hpp>

#include "bake/atlas/AtlasBake.h"
#include "bake/atlas/AtlasPacker.h"
#include "content/data/ContentLoaders.h"
#include "platform/render/PngFile.h"

using namespace tv;
namespace fs = std::filesystem;

namespace {
fs::path SourceRoot() { return fs::path(std::getenv("TV_SOURCE_DIR") ? std::getenv("TV_SOURCE_DIR") : "."); }
fs::path Built() { return fs::path(TV_BUILD_DIR) / "baked" / "ui"; }

// A file that cannot be opened reads as an empty string.
std::string Bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Only makes up a path, with a new random number on each call; creating the folder is left to the
// caller or the bake.
fs::path Temp(const std::string& tag) {
  std::random_device rd;
  return fs::temp_directory_path() / ("tervalis-atlas-" + tag + "-" + std::to_string(rd()));
}

// A roster that fails to load is recorded as a test failure, but the caller still goes on with
// whatever planes there are.
std::vector<PlaneInternalData> Planes() {
  auto roster = LoadRoster(SourceRoot() / "content" / "roster.json");
  EXPECT_TRUE(roster.Ok()) << roster.Error;
  return roster.Value.Planes;
}

// Paints x0 up to but not including x1, and y likewise, in opaque white. The trimming test relies
// on the rest of a new image being transparent.
Image Filled(int w, int h, int x0, int y0, int x1, int y1) {
  Image img(w, h);
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      unsigned char* p = img.At(x, y);
      p[0] = p[1] = p[2] = p[3] = 255;
    }
  return img;
}
}  // namespace

// The build baked once already; baking again from the same sources gives the same bytes.
TEST(AtlasBake, TwoBakesAreByteIdenticalAndNothingIsMissing) {
  ASSERT_TRUE(fs::exists(Built() / "atlas.json")) << "the build's atlas bake did not run";
  const fs::path dir = Temp("again");
  const AtlasBakeResult again = BakeAtlas(SourceRoot() / "content", SourceRoot() / "src", dir, Planes());
  for (const std::string& f : again.Failures) ADD_FAILURE() << f;
  EXPECT_EQ(again.Missing, 0);
  EXPECT_GE(again.Pages, 1);
  EXPECT_EQ(Bytes(dir / "atlas.json"), Bytes(Built() / "atlas.json"));
  for (int i = 0; i < again.Pages; ++i) {
    const std::string page = "atlas_" + std::to_string(i) + ".png";
    // Comparing inside EXPECT_TRUE keeps the bytes of a whole PNG out of the failure message.
    EXPECT_TRUE(Bytes(dir / page) == Bytes(Built() / page)) << page << " differs between two bakes";
  }
  fs::remove_all(dir);
}

// Every aircraft icon shows an aircraft (rendered, or the silhouette), never an empty tile.
TEST(AtlasBake, EveryAircraftIconHasPaint) {
  const nlohmann::json index = nlohmann::json::parse(Bytes(Built() / "atlas.json"));
  std::vector<Image> pages;
  for (const auto& name : index["Pages"]) {
    // Pages are read in the order of the index, because a sprite's Page number is used below as a
    // position in this vector.
    pages.emplace_back();
    ASSERT_TRUE(ReadPng((Built() / name.get<std::string>()).string(), pages.back()));
  }
  for (const PlaneInternalData& plane : Planes()) {
    const auto& sprites = index["Sprites"];
    const auto it = std::find_if(sprites.begin(), sprites.end(),
                                 [&](const nlohmann::json& s) { return s["Name"] == plane.IconSpriteName; });
    ASSERT_NE(it, sprites.end()) << plane.IconSpriteName;
    const Image& page = pages.at((*it)["Page"].get<size_t>());
    const int x0 = (*it)["Rect"][0], y0 = (*it)["Rect"][1], w = (*it)["Rect"][2], h = (*it)["Rect"][3];
    int opaque = 0;
    for (int y = y0; y < y0 + h; ++y)
      for (int x = x0; x < x0 + w; ++x) opaque += page.At(x, y)[3] > 0;
    EXPECT_GT(opaque, 0) << plane.IconSpriteName << " is empty";
  }
}

// A source asking for a sprite nobody draws fails the bake, naming the sprite and the file.
TEST(AtlasBake, AMissingSpriteFailsNamingIt) {
  const fs::path src = Temp("src");
  fs::create_directories(src / "ui");
  std::ofstream(src / "ui" / "Panel.cpp") << "void Build(Sprite& s) { s.SetSpriteName(\"NoSuchSprite\"); }\n";
  const fs::path out = Temp("out");
  // The source folder holds nothing but Panel.cpp while the content is the real one, so exactly
  // one sprite can be missing.
  const AtlasBakeResult r = BakeAtlas(SourceRoot() / "content", src, out, Planes());
  EXPECT_EQ(r.Missing, 1);
  ASSERT_FALSE(r.Failures.empty());
  bool named = false;
  for (const std::string& f : r.Failures)
    named |= f.find("\"NoSuchSprite\"") != std::string::npos && f.find("Panel.cpp") != std::string::npos;
  EXPECT_TRUE(named) << r.Failures.front();
  fs::remove_all(src);
  fs::remove_all(out);
}

TEST(AtlasBake, ScansTheWaysCodeNamesSprites) {
  std::vector<std::string> used, painted;
  ScanSpriteNames(
      "b.sprite = \"a\"; s.SetSpriteName(\"b\"); d.SpriteName = \"c\"; {atlas, \"d\"};\n"
      "namespace Sprites {\nconstexpr const char* kCoin = \"e\";\n}\n"
      "SpritePainter::Paint(atlas, \"f\");",
      used, painted);
  EXPECT_EQ(used, (std::vector<std::string>{"a", "b", "c", "d", "e"}));
  EXPECT_EQ(painted, (std::vector<std::string>{"f"}));
  // Emptied so that the second comparison sees only the names of the second scan.
  used.clear();
  painted.clear();
  ScanSpriteNames(
      "const NamedSprite kIcons[] = {{\"icon_pause\", 0, Pause}};\n"
      "for (auto& p : kIcons) SpritePainter::Paint(atlas, p.name, p.border, p.shader);\n"
      "AddSprite(s, t, {.sprite = \"icon_pause\"});",
      used, painted);
  EXPECT_EQ(used, (std::vector<std::string>{"icon_pause"}));
  EXPECT_EQ(painted, (std::vector<std::string>{"icon_pause"})) << "a painted table's names are not asked of the bake";
}

// Packed rectangles, with their extruded edges and the gap between, never overlap, on any page.
TEST(AtlasPacker, RectanglesNeverOverlapAndTrimmingIsRemembered) {
  std::vector<PackInput> in;
  // The remainders vary the sizes without randomness, up to 109 by 79 pixels: i = 0 gives 20 by 10
  // and i = 1 gives 57 by 63. These images are filled completely, so there is nothing to trim.
  for (int i = 0; i < 40; ++i)
    in.push_back(
        {.Name = "s" + std::to_string(i),
         .Pixels = Filled(20 + (i * 37) % 90, 10 + (i * 53) % 70, 0, 0, 20 + (i * 37) % 90, 10 + (i * 53) % 70)});
  in.push_back({.Name = "trimmed", .Pixels = Filled(64, 64, 10, 4, 50, 60)});
  in.push_back({.Name = "sliced", .Pixels = Filled(64, 64, 10, 4, 50, 60), .BorderLeft = 8, .BorderRight = 8});
  const PackResult r = PackAtlas(in, 256, 2, 2);
  ASSERT_TRUE(r.Error.empty()) << r.Error;
  EXPECT_GT(r.Pages.size(), 1u) << "the small pages should overflow";
  for (size_t a = 0; a < r.Sprites.size(); ++a) {
    const PackedSprite& s = r.Sprites[a];
    // Each sprite's own rectangle leaves out its extruded edge, so 2 more pixels on either side
    // must still fit on the page.
    EXPECT_GE(s.X - 2, 0);
    EXPECT_LE(s.X + s.Width + 2, 256);
    for (size_t b = a + 1; b < r.Sprites.size(); ++b) {
      const PackedSprite& t = r.Sprites[b];
      // Sprites on different pages may have the same coordinates.
      if (s.Page != t.Page) continue;
      // Two neighbouring edges of 2 pixels need 4 between the rectangles: a sprite ending at x =
      // 50 allows the next one from x = 54. Being apart in one direction is enough.
      const bool apart = s.X + s.Width + 4 <= t.X || t.X + t.Width + 4 <= s.X || s.Y + s.Height + 4 <= t.Y ||
                         t.Y + t.Height + 4 <= s.Y;
      EXPECT_TRUE(apart) << s.Name << " and " << t.Name << " overlap";
    }
  }
  auto find = [&](const std::string& n) {
    for (const PackedSprite& s : r.Sprites)
      if (s.Name == n) return s;
    // An unknown name gives a default sprite, and it is left to the expectations below to notice.
    return PackedSprite{};
  };
  const PackedSprite t = find("trimmed"), sl = find("sliced");
  // The paint covers x 10 to 50 and y 4 to 60 of a 64 by 64 image. That leaves 40 by 56 pixels,
  // with 10 cut off on the left, 64 - 50 = 14 on the right, and 4 each at the top and bottom.
  EXPECT_EQ(t.Width, 40);
  EXPECT_EQ(t.Height, 56);
  EXPECT_EQ(t.PadLeft, 10);
  EXPECT_EQ(t.PadRight, 14);
  EXPECT_EQ(t.PadTop, 4);
  EXPECT_EQ(t.PadBottom, 4);
  EXPECT_EQ(sl.Width, 64) << "a sliced sprite keeps its borders where they are";
  EXPECT_EQ(sl.PadLeft, 0);
}

TEST(AtlasPacker, ASpriteLargerThanAPageIsRefused) {
  const PackResult r = PackAtlas({{.Name = "huge", .Pixels = Filled(300, 10, 0, 0, 300, 10)}}, 256, 2, 2);
  EXPECT_NE(r.Error.find("\"huge\""), std::string::npos) << r.Error;
}
