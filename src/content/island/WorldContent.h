#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "content/data/ContentLoaders.h"
#include "world/data/WorldData.h"

namespace tv {

// What the island is made from: content/world.json and content/airports.json.
struct WorldContent {
  WorldData World;
  AirportCatalogue Airports;
  // Identifies the terrain this content makes (a bake made from other content is not used).
  uint64_t Key() const;
};

// Loads both files from `dir`; `seed` replaces the file's seed (other seeds, same shape).
bool LoadWorldContent(const std::filesystem::path& dir, WorldContent& out, std::string& error,
                      std::optional<uint32_t> seed = std::nullopt);

}  // namespace tv
