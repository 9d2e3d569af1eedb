/*
 * Paints small images into free cells of an atlas from a function that gives the colour at a
 * point, and checks the signed distance helper for rounded boxes. Paint looks for the name first,
 * then for a free cell, and registers the sprite under that name; with no cell left it returns
 * false.
 */
#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/widgets/Atlas.h"
#include "platform/widgets/SpritePainter.h"

using namespace tv;
using SpritePainter::CellSize;
using SpritePainter::Rgba8;

TEST(SpritePainter, PaintsIntoFreeCellsOnceAndSaysWhenTheAtlasIsFull) {
  // Two cells across, one taken.
  Atlas atlas(std::make_shared<Image>(CellSize * 2, CellSize));
  SpriteData taken;
  taken.Name = "taken";
  taken.Width = taken.Height = CellSize;
  atlas.Add(taken);
  // The left half of the cell red and opaque, the right half empty.
  auto half = [](float x, float) { return x < CellSize / 2.0f ? Rgba8{255, 0, 0, 255} : Rgba8{}; };
  ASSERT_TRUE(SpritePainter::Paint(atlas, "key", 12, half));
  const SpriteData* key = atlas.Find("key");
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(key->X, CellSize) << "the first free cell";
  EXPECT_EQ(key->BorderLeft, 12);
  const Image& img = atlas.GetImage();
  // Column 5 lies in the red half and column 60 in the empty half, both counted from the cell's
  // left edge.
  EXPECT_EQ(img.At(CellSize + 5, 10)[3], 255);
  EXPECT_EQ(img.At(CellSize + 5, 10)[0], 255);
  EXPECT_EQ(img.At(CellSize + 60, 10)[3], 0);

  const auto version = img.Version;
  EXPECT_TRUE(SpritePainter::Paint(atlas, "key", 0, half)) << "painted already";
  // An unchanged version shows that the repeated call, though it succeeds, did not touch the
  // pixels.
  EXPECT_EQ(img.Version, version);

  Log::Capture cap;
  EXPECT_FALSE(SpritePainter::Paint(atlas, "more", 0, half));
  // A failed paint must leave no entry behind, or a lookup would find a sprite without an image.
  EXPECT_FALSE(atlas.Contains("more"));
  EXPECT_TRUE(cap.Contains(LogType::Warning, "\"more\""));
}

TEST(SpritePainter, RoundedBoxDistanceIsNegativeInsideAndRoundAtTheCorners) {
  struct Case {
    float x, y, expected;
  };
  // A box inset 4 with corner radius 10: straight edges at 4 and 60, corner centres at 14 and 50.
  const Case cases[] = {
      {32, 32, -10}, {4, 32, 0}, {2, 32, 2}, {14, 4, 0}, {4, 4, 14.1421f - 10}, {61, 61, 15.5563f - 10},
  };
  // Near a corner the distance is measured from the corner's centre: (4, 4) is 14.1421 from (14,
  // 14), less the radius 10. Deep inside, the result stops at minus the radius, so the middle
  // gives -10 although the nearest edge is 28 away.
  for (const Case& c : cases)
    EXPECT_NEAR(SpritePainter::RoundedBoxDistance(c.x, c.y, 4, 10), c.expected, 1e-3) << c.x << "," << c.y;
}
