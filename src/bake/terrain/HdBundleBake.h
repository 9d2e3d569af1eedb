#pragma once
#include <cstdint>
#include <filesystem>
#include <string>

namespace tv {

class TerrainBake;
struct WorldContent;

// The HD map: one bundle holding a template per chunk, "HD X3 Y5.tvt", each drawing every
// collider sample of its chunk (with its runways, roads and trees) over the same heightfield
// collider as the built-in qualities. Written where the download fetches it from,
// DIR/assetbundles/com.Quelbo.Tervalis/mountolympusmap.hd, with DIR/settings.json giving its size
// and SHA-256 (HDMapBundleSize, HDMapBundleSha256), which a download is checked against.
struct HdBundle {
  static constexpr const char* Path = "assetbundles/com.Quelbo.Tervalis/mountolympusmap.hd";
  static constexpr const char* TemplateSuffix = ".tvt";
  std::filesystem::path File{};
  uint64_t Size = 0;
  std::string Sha256;
  int Templates = 0;
};

bool BakeHdBundle(const WorldContent& world, const TerrainBake& bake, const std::filesystem::path& outDir, int threads,
                  HdBundle& result, std::string& error);

}  // namespace tv
