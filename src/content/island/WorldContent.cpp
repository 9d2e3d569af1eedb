/*
 * Parses the world and then the airports, handing both to the caller only once neither can fail,
 * so a failed load leaves the caller's content as it was.
 */
#include "content/island/WorldContent.h"

#include "content/data/WorldLoader.h"
#include "content/island/TerrainBake.h"

namespace tv {

uint64_t WorldContent::Key() const { return TerrainBake::ContentKey(World, Airports.Airports); }

bool LoadWorldContent(const std::filesystem::path& dir, WorldContent& out, std::string& error,
                      std::optional<uint32_t> seed) {
  auto world = LoadWorld(dir / "world.json");
  if (!world.Ok()) {
    error = world.Error;
    return false;
  }
  auto airports = LoadAirports(dir / "airports.json");
  if (!airports.Ok()) {
    error = airports.Error;
    return false;
  }
  out.World = std::move(world.Value);
  // Zero counts as a seed too: the test is whether one was given.
  if (seed) out.World.Seed = *seed;
  out.Airports = std::move(airports.Value);
  return true;
}

}  // namespace tv
