#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "content/data/ContentLoaders.h"
#include "missions/data/LevelContentData.h"

namespace tv {

// content/levels/lev_N.json: one level's own objects. Places are written either as world
// coordinates [x, y, z] or relative to the route's airports, so a moved airport keeps its level:
//   {"From": {"Airport": 0, "Runway": 1}, "To": {"Airport": 2}, "Fraction": 0.4, "Side": 300,
//    "Height": 900}
// starts at the named runway's centre (the airport's position when no runway is named), goes
// the fraction of the way to "To" (or "Distance" units along "Bearing" degrees), "Side" units to
// the right of that direction, at world height "Height".
LoadResult<LevelContentData> ParseLevelContent(std::string_view text, const std::string& fileName,
                                               const std::vector<AirportSiteData>& airports);
LoadResult<LevelContentData> LoadLevelContent(const std::filesystem::path& file,
                                              const std::vector<AirportSiteData>& airports);

// The file of level `id` in a content folder.
std::filesystem::path LevelContentFile(const std::filesystem::path& contentDir, int id);

}  // namespace tv
