#pragma once
#include <string>
#include <vector>

#include "platform/core/Image.h"

namespace tv {

// One sprite ready to pack: its pixels and what the index says about it.
struct PackInput {
  std::string Name;
  Image Pixels;
  int BorderLeft = 0, BorderRight = 0, BorderTop = 0, BorderBottom = 0;
  float PivotX = 0.5f, PivotY = 0.5f;
  bool Trim = true;
};

struct PackedSprite {
  std::string Name;
  int Page = 0;
  int X = 0, Y = 0, Width = 0, Height = 0;
  int BorderLeft = 0, BorderRight = 0, BorderTop = 0, BorderBottom = 0;
  // Transparent edges cut off, so the widget still draws the sprite at its full size.
  int PadLeft = 0, PadRight = 0, PadTop = 0, PadBottom = 0;
  float PivotX = 0.5f, PivotY = 0.5f;
};

struct PackResult {
  std::vector<Image> Pages;
  std::vector<PackedSprite> Sprites;  // in name order
  std::string Error;                  // a sprite larger than a page
};

// Trims transparent edges (not of sliced sprites), extrudes every sprite's edge pixels by
// `extrude` and leaves `padding` between sprites, shelf by shelf from the tallest, onto as few
// square pages of `pageSize` as hold them. The same inputs give the same pages.
PackResult PackAtlas(std::vector<PackInput> sprites, int pageSize = 2048, int extrude = 2, int padding = 2);

}  // namespace tv
