#pragma once
#include <filesystem>
#include <memory>

#include "platform/core/Color.h"
#include "platform/core/Image.h"

namespace tv {

class Resources;
class Texture2D;

// The six sky panoramas ("Skyboxes/Skybox_0" menu … "_5" night): equirectangular, row 0 the
// zenith, column 0 and the last column meeting due north. Every sky paints the same cloud
// layout in its own light, so blending two reads as the light changing, not the clouds.
namespace SkyPanorama {

inline constexpr int Count = 6;
inline constexpr int Width = 1024, Height = 512;

// The light of one sky.
struct Palette {
  Color Zenith{};
  Color Horizon{};
  Color Below{};                           // under the horizon, where the far sea melts into haze
  float SunAzimuth = 0, SunElevation = 0;  // degrees; azimuth 0 = +z, 90 = +x
  Color Sun{};
  float SunGlow = 0;  // strength of the halo round the sun
  Color CloudLit{};
  Color CloudShade{};
  float Stars = 0;  // share of the sky's pixels that hold a star
};

const Palette& Of(int index);

// Paints sky `index` (0 … Count - 1); the same index and size give the same bytes.
Image Paint(int index, int width = Width, int height = Height);

// The baked file of sky `index` under the asset folder.
std::filesystem::path BakedFile(const std::filesystem::path& assetDir, int index);

// The baked panorama, or (logged) one painted now when the bake is missing or unreadable.
std::shared_ptr<Texture2D> Load(const std::filesystem::path& assetDir, int index);

// Registers the six as loaders under their resource names: each is read when a sky first asks
// for it and let go when nothing shows it any more.
void Register(Resources& resources, const std::filesystem::path& assetDir);

}  // namespace SkyPanorama

}  // namespace tv
