#pragma once
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "content/data/AircraftModelData.h"
#include "content/data/LoadResult.h"

namespace tv {

// content/models.json: "aircraft", one model per roster aircraft, ID 0 .. count - 1 in order.
LoadResult<std::vector<AircraftModelData>> LoadAircraftModels(const std::filesystem::path& file, size_t count);
LoadResult<std::vector<AircraftModelData>> ParseAircraftModels(std::string_view text, const std::string& fileName,
                                                               size_t count);

}  // namespace tv
