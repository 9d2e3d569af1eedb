#pragma once
#include <filesystem>
#include <string>
#include <string_view>

#include "content/data/ContentLoaders.h"
#include "world/data/WorldData.h"

namespace tv {

// content/world.json: the island's seed and shape. Every value is checked against the world's
// extents (the land stays inside the no-fly circle, peaks below the height limit).
LoadResult<WorldData> LoadWorld(const std::filesystem::path& file);
LoadResult<WorldData> ParseWorld(std::string_view text, const std::string& fileName);

}  // namespace tv
