/*
 * Holds the command-line modes that bake the island, pack the HD bundle, survey runways, probe a
 * point and draw a map. They share one opening: read every option, let BakeArgs::Finish reject
 * what is left over, then load the world content with the optional seed. Those that need a bake
 * either generate it from an IslandTerrain or read a saved one against the world's key. The return
 * value is the exit status: 2 for bad arguments or content, 1 when output cannot be written, 0
 * otherwise.
 */
#include "bake/terrain/TerrainBakeMode.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "bake/terrain/BakeArgs.h"
#include "bake/terrain/HdBundleBake.h"
#include "content/island/IslandTerrain.h"
#include "content/island/TerrainBake.h"
#include "content/island/WorldChecks.h"
#include "content/island/WorldContent.h"
#include "platform/core/Image.h"
#include "platform/core/Mathf.h"
#include "platform/render/PngFile.h"

namespace tv {

int BakeTerrain(const std::vector<std::string>& args) {
  BakeArgs a(args);
  const std::string out = a.Value("--out");
  // hardware_concurrency may return 0 when the number is unknown, hence the minimum of 1.
  const int threads = a.Jobs(static_cast<int>(std::max(1u, std::thread::hardware_concurrency())));
  const auto dir = a.ContentDir();
  const auto seed = a.Seed();
  WorldContent world;
  std::string error;
  // The order matters: with --out missing, the test stops before anything fills `error`, and the
  // empty text selects the message about --out. Finish must come after all the reads above, or it
  // would reject options that had not been asked for yet.
  if (out.empty() || !a.Finish(error) || !LoadWorldContent(dir, world, error, seed)) {
    std::fprintf(stderr, "terrain: %s\n", error.empty() ? "--out FILE is needed" : error.c_str());
    return 2;
  }
  const auto started = std::chrono::steady_clock::now();
  IslandTerrain terrain(world.World, world.Airports.Airports);
  auto bake = TerrainBake::Generate(terrain, world.Key(), threads);
  // Covers setting up the terrain and generating the bake, but not loading the content or writing
  // the result.
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
  if (!bake->Write(out, error)) {
    std::fprintf(stderr, "terrain: %s\n", error.c_str());
    return 1;
  }
  std::printf("terrain: seed=%u chunks=64 samples=%d peak=%.1f ms=%.0f\n", world.World.Seed,
              64 * TerrainBake::Side * TerrainBake::Side, bake->MaxHeight(), ms);
  // What the island must be is checked again by the game's --validate-world; a bake that
  // breaks it still gets written, so the game can be run and looked at.
  for (const auto& r : WorldChecks::All(*bake, world.World, world.Airports.Airports, world.Airports.Regions))
    if (!r.Ok) std::fprintf(stderr, "terrain: check %s failed %s\n", r.Name.c_str(), r.Detail.c_str());
  return 0;
}

int BakeHd(const std::vector<std::string>& args) {
  BakeArgs a(args);
  const std::string out = a.Value("--out"), bakeFile = a.Value("--terrain");
  const int threads = a.Jobs(static_cast<int>(std::max(1u, std::thread::hardware_concurrency())));
  const auto dir = a.ContentDir();
  const auto seed = a.Seed();
  WorldContent world;
  std::string error;
  if (out.empty() || !a.Finish(error) || !LoadWorldContent(dir, world, error, seed)) {
    std::fprintf(stderr, "hd: %s\n", error.empty() ? "--out DIR is needed" : error.c_str());
    return 2;
  }
  const auto started = std::chrono::steady_clock::now();
  std::shared_ptr<TerrainBake> bake;
  // When Read returns no bake, its message is not printed: the terrain is generated below instead,
  // so an unusable --terrain costs time but does not stop the run.
  if (!bakeFile.empty()) bake = TerrainBake::Read(bakeFile, world.Key(), error);
  if (!bake) bake = TerrainBake::Generate(IslandTerrain(world.World, world.Airports.Airports), world.Key(), threads);
  HdBundle bundle;
  if (!BakeHdBundle(world, *bake, out, threads, bundle, error)) {
    std::fprintf(stderr, "hd: %s\n", error.c_str());
    return 1;
  }
  // Unlike the time in BakeTerrain, this includes writing the output, as well as reading or
  // generating the bake.
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf("hd: bundle=%s size=%llu sha256=%s templates=%d seconds=%.2f\n", bundle.File.generic_string().c_str(),
              static_cast<unsigned long long>(bundle.Size), bundle.Sha256.c_str(), bundle.Templates, s);
  return 0;
}

int SurveyAirports(const std::vector<std::string>& args) {
  BakeArgs a(args);
  const auto dir = a.ContentDir();
  const auto seed = a.Seed();
  WorldContent world;
  std::string error;
  if (!a.Finish(error) || !LoadWorldContent(dir, world, error, seed)) {
    std::fprintf(stderr, "survey: %s\n", error.c_str());
    return 2;
  }
  // The land as it would be with no airport on it.
  IslandTerrain bare(world.World, {});
  for (const AirportSiteData& ap : world.Airports.Airports)
    for (const RunwaySiteData& r : ap.Runways) {
      const float rad = r.Heading * Mathf::Deg2Rad;
      // The limits start far outside the expected heights and distances, so the first sample
      // replaces them.
      float lo = 1e9f, hi = -1e9f, sum = 0, water = 1e9f;
      int n = 0;
      // 0.05 has no exact binary form, so rounding decides whether the last step lands on 0.5 or
      // just past it. The mean divides by the counted n and stays right either way.
      for (float along = -0.5f; along <= 0.5f; along += 0.05f)
        for (float across = -1; across <= 1; across += 0.5f) {
          // Heading 0 points along +z and 90 along +x. `along` covers the runway from end to end,
          // while `across` reaches a full width to either side of the centre line. For heading 90,
          // length 1000 and width 40, along 0.5 and across 1 give a point 500 further in x and 40
          // lower in z.
          const float x = r.Position.x + std::sin(rad) * along * r.Length + std::cos(rad) * across * r.Width;
          const float z = r.Position.z + std::cos(rad) * along * r.Length - std::sin(rad) * across * r.Width;
          const IslandTerrain::Sample s = bare.At(x, z);
          lo = std::min(lo, s.Height), hi = std::max(hi, s.Height), sum += s.Height, ++n;
          water = std::min(water, s.WaterDistance);
        }
      std::printf("airport %d %s runway %s: ground %.1f..%.1f mean %.1f, water %.0f away, elevation %.1f\n", ap.ID,
                  ap.Name.c_str(), r.Name.c_str(), lo, hi, sum / n, water, r.Position.y);
    }
  return 0;
}

int Probe(const std::vector<std::string>& args) {
  BakeArgs a(args);
  const std::string xs = a.Value("--x"), zs = a.Value("--z"), bakeFile = a.Value("--terrain");
  const auto dir = a.ContentDir();
  const auto seed = a.Seed();
  WorldContent world;
  std::string error;
  if (xs.empty() || zs.empty() || !a.Finish(error) || !LoadWorldContent(dir, world, error, seed)) {
    std::fprintf(stderr, "probe: %s\n", error.empty() ? "--x X --z Z are needed" : error.c_str());
    return 2;
  }
  const float x = std::stof(xs), z = std::stof(zs);
  IslandTerrain terrain(world.World, world.Airports.Airports);
  const IslandTerrain::Sample s = terrain.At(x, z);
  std::printf("probe %.1f %.1f: height=%.3f water=%.1f levelled=%.2f city=%.2f road=%.2f forest=%.2f\n", x, z, s.Height,
              s.WaterDistance, s.Levelled, s.City, s.Road, s.Forest);
  // Prints the stored height under the directly computed one, so the two can be compared. A bake
  // that cannot be read is only reported; the probe itself has succeeded and the status stays 0.
  if (!bakeFile.empty()) {
    if (auto bake = TerrainBake::Read(bakeFile, world.Key(), error))
      std::printf("probe %.1f %.1f: baked=%.3f\n", x, z, bake->HeightAt(x, z));
    else
      std::printf("probe: %s\n", error.c_str());
  }
  return 0;
}

int DrawMap(const std::vector<std::string>& args) {
  BakeArgs a(args);
  const std::string out = a.Value("--out"), bakeFile = a.Value("--terrain"), sizeText = a.Value("--size");
  const std::string centreX = a.Value("--x"), centreZ = a.Value("--z"), spanText = a.Value("--span");
  const auto dir = a.ContentDir();
  const auto seed = a.Seed();
  WorldContent world;
  std::string error;
  if (out.empty() || !a.Finish(error) || !LoadWorldContent(dir, world, error, seed)) {
    std::fprintf(stderr, "map: %s\n", error.empty() ? "--out FILE is needed" : error.c_str());
    return 2;
  }
  std::shared_ptr<TerrainBake> bake;
  if (!bakeFile.empty()) bake = TerrainBake::Read(bakeFile, world.Key(), error);
  if (!bake) {
    IslandTerrain terrain(world.World, world.Airports.Airports);
    bake = TerrainBake::Generate(terrain, world.Key(), static_cast<int>(std::thread::hardware_concurrency()));
  }
  // Text that is not a number becomes 0 in atoi and so ends up as the smallest size, 64.
  const int size = sizeText.empty() ? 1024 : std::clamp(std::atoi(sizeText.c_str()), 64, 4096);
  Image image(size, size);
  // The part of the map shown: all of it, or a square of `span` around x, z.
  const float span = spanText.empty() ? 2 * WorldGrid::HalfExtent : std::stof(spanText);
  // Left is the western edge and top the northern one, because z grows upwards in the picture
  // while rows are counted downwards. Without --x and --z the centre is the world's origin.
  const float left = (centreX.empty() ? 0 : std::stof(centreX)) - span / 2;
  const float top = (centreZ.empty() ? 0 : std::stof(centreZ)) + span / 2;
  // Grid samples per pixel: a span of 2048 cells drawn on 1024 pixels gives 2. Below 1,
  // neighbouring pixels repeat a sample.
  const float step = span / TerrainBake::WorldCell / static_cast<float>(size);
  // Turns a world position into a pixel with the same scale as the loop below. px and py are set
  // even when the result is false, so they may be used as an image position only after true.
  auto toPixel = [&](float x, float z, int& px, int& py) {
    px = static_cast<int>((x - left) / TerrainBake::WorldCell / step);
    py = static_cast<int>((top - z) / TerrainBake::WorldCell / step);
    return px >= 0 && py >= 0 && px < size && py < size;
  };
  // Grid index 0 lies at -HalfExtent, so the offset turns world coordinates into indices. These
  // may fall outside the grid when the span reaches past the map; the clamps in the loop then
  // repeat the edge samples.
  const int first = static_cast<int>((left + WorldGrid::HalfExtent) / TerrainBake::WorldCell);
  const int topRow = static_cast<int>((top + WorldGrid::HalfExtent) / TerrainBake::WorldCell);
  for (int py = 0; py < size; ++py)
    for (int px = 0; px < size; ++px) {
      // North (+z) up, east (+x) right.
      const int gx = std::clamp(first + static_cast<int>(px * step), 0, TerrainBake::GlobalSide - 1);
      const int gz = std::clamp(topRow - static_cast<int>(py * step), 0, TerrainBake::GlobalSide - 1);
      const float h = bake->GlobalHeight(gx, gz);
      // On the last column or row the neighbour is the sample itself, which gives a slope of 0
      // there.
      const float dx = bake->GlobalHeight(std::min(gx + 1, TerrainBake::GlobalSide - 1), gz) - h;
      const float dz = bake->GlobalHeight(gx, std::min(gz + 1, TerrainBake::GlobalSide - 1)) - h;
      // Ground rising to the north gets lighter and ground rising to the east darker, as if lit
      // from the south-east. A rise of 5 to the north gives 1.2, one of 10 to the east 0.6; the
      // clamp keeps steep slopes from turning black or washing out.
      const float shade = std::clamp(1.0f + (dz - dx) * 0.04f, 0.45f, 1.5f);
      const uint32_t c = bake->GlobalColor(gx, gz);
      uint8_t* p = image.At(px, py);
      for (int k = 0; k < 3; ++k) {
        // The lowest byte of the colour goes to the first channel. Below sea level the slope is
        // ignored and a fixed 0.45 darkens the colour, so a channel of 100 becomes 45.
        const float v = static_cast<float>((c >> (8 * k)) & 0xFF) * (h < 0 ? 0.45f : shade);
        p[k] = static_cast<uint8_t>(std::clamp(v, 0.0f, 255.0f));
      }
      // The sum is made as an int and capped before the cast, since a byte would wrap round: 45
      // becomes 135, while 200 stops at 255.
      if (h < 0) p[2] = static_cast<uint8_t>(std::min(255, p[2] + 90));
      p[3] = 255;
    }
  for (const AirportSiteData& ap : world.Airports.Airports)
    for (const RunwaySiteData& r : ap.Runways) {
      const float rad = r.Heading * Mathf::Deg2Rad;
      // About 500 points along the centre line, enough for an unbroken line while the runway
      // covers no more than about 500 pixels. The runway's width is not drawn.
      for (float t = -0.5f; t <= 0.5f; t += 0.002f) {
        const float x = r.Position.x + std::sin(rad) * t * r.Length, z = r.Position.z + std::cos(rad) * t * r.Length;
        int px = 0, py = 0;
        // Points outside the shown square are skipped. Three channels are enough for white, as the
        // loop above has already set the fourth to 255.
        if (toPixel(x, z, px, py)) std::fill_n(image.At(px, py), 3, uint8_t{255});
      }
    }
  image.Touch();
  return WritePng(out, image) ? 0 : 1;
}

}  // namespace tv
