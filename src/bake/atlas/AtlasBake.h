#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "roster/data/PlaneInternalData.h"

namespace tv {

struct AtlasBakeResult {
  int Sprites = 0, Pages = 0, Missing = 0;
  std::vector<std::string> Lines;     // the report, "atlas: sprites=N pages=P missing=M" last
  std::vector<std::string> Failures;  // each missing sprite, each file that could not be written
};

// The sprite atlas: the menus' shapes and the level pictures drawn by code, the aircraft icons
// rendered from the models, the aliases of content/ui/atlas.json; packed onto 2048 x 2048 pages
// (outDir/atlas_N.png) with an index (outDir/atlas.json). Every sprite name that the game's
// sources (`source`, its src/ folder) and content use must be in it, or the bake fails naming it.
AtlasBakeResult BakeAtlas(const std::filesystem::path& content, const std::filesystem::path& source,
                          const std::filesystem::path& outDir, const std::vector<PlaneInternalData>& planes);

// The sprite names a source text asks the atlas for, and those it paints itself at run time.
void ScanSpriteNames(const std::string& text, std::vector<std::string>& used, std::vector<std::string>& painted);

}  // namespace tv
