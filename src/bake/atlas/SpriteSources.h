#pragma once
#include <functional>
#include <string>
#include <vector>

#include "bake/atlas/SpriteCanvas.h"

namespace tv {

// One sprite the bake draws: its size in pixels, the borders kept when it is drawn sliced
// (0: not sliced), its pivot (0..1 from the bottom-left) and how it is drawn.
struct SpriteSource {
  std::string Name;
  int Width = 64, Height = 64;
  int BorderLeft = 0, BorderRight = 0, BorderTop = 0, BorderBottom = 0;
  float PivotX = 0.5f, PivotY = 0.5f;
  bool Trim = true;  // cut transparent edges (never for sliced sprites)
  std::function<void(SpriteCanvas&)> Draw;
};

// The menus' flat shapes: panels and buttons to slice, white pictograms with 6-unit strokes,
// marks, the coin and the star.
std::vector<SpriteSource> InterfaceSprites();
// The level icons' pictures (a dozen scenes that the levels' icon names share).
std::vector<SpriteSource> LevelIllustrations();

}  // namespace tv
