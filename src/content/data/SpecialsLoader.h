#pragma once
#include <filesystem>
#include <string>
#include <string_view>

#include "content/data/LoadResult.h"
#include "missions/data/SpecialsData.h"

namespace tv {

// content/specials.json:
//   {"Fires": {"Points": [[x, z], ...], "Radius": 60}, "DropTarget": {"Radius": 300}}
LoadResult<SpecialsData> ParseSpecials(std::string_view text, const std::string& fileName);
LoadResult<SpecialsData> LoadSpecials(const std::filesystem::path& file);

// content/rings.json: {"Positions": [[x, y, z], ...]}, inside the map and above the sea.
LoadResult<RingsData> ParseRings(std::string_view text, const std::string& fileName);
LoadResult<RingsData> LoadRings(const std::filesystem::path& file);
// The text of rings.json for a set of positions (one ring a line, whole units).
std::string WriteRings(const RingsData& rings);

}  // namespace tv
