#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "content/data/LoadResult.h"

namespace tv {

// What the HD map's bake installs beside the asset tree (hd/settings.json): the bundle's size in
// bytes and its lower-case hex SHA-256, which a downloaded copy must match.
struct HdMapSettings {
  uint64_t HDMapBundleSize = 0;
  std::string HDMapBundleSha256{};
};

LoadResult<HdMapSettings> LoadHdMapSettings(const std::filesystem::path& file);
LoadResult<HdMapSettings> ParseHdMapSettings(std::string_view text, const std::string& fileName);

}  // namespace tv
