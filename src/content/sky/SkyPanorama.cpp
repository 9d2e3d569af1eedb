/*
 * Paints the sky panoramas from a palette per sky and loads their baked versions. Paint turns each
 * pixel into a direction, and SkyAt builds its colour from gradient, sun, stars and clouds, using
 * only that direction and the palette. Load prefers the baked file and falls back to Paint, and
 * Register wires Load into the resource system under the same names Load gives its textures.
 */
#include "content/sky/SkyPanorama.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "content/island/Noise.h"
#include "platform/assets/Resources.h"
#include "platform/core/Log.h"
#include "platform/core/Mathf.h"
#include "platform/render/PngFile.h"
#include "platform/render/Texture2D.h"

namespace tv {

namespace {
// Shared by all palettes; a seed per sky would make clouds change shape while two skies blend.
constexpr uint32_t kCloudSeed = 0x5C1E5u;

// Menu, morning, midday, afternoon, dusk, night. The night's "sun" is the moon.
const SkyPanorama::Palette kPalettes[SkyPanorama::Count] = {
    {.Zenith = {0.16f, 0.38f, 0.78f},
     .Horizon = {0.72f, 0.83f, 0.94f},
     .Below = {0.62f, 0.72f, 0.82f},
     .SunAzimuth = 200,
     .SunElevation = 38,
     .Sun = {1, 0.95f, 0.85f},
     .SunGlow = 0.5f,
     .CloudLit = {1, 1, 1},
     .CloudShade = {0.68f, 0.72f, 0.8f}},
    {.Zenith = {0.24f, 0.45f, 0.8f},
     .Horizon = {0.98f, 0.82f, 0.66f},
     .Below = {0.78f, 0.76f, 0.74f},
     .SunAzimuth = 95,
     .SunElevation = 10,
     .Sun = {1, 0.85f, 0.6f},
     .SunGlow = 0.8f,
     .CloudLit = {1, 0.93f, 0.85f},
     .CloudShade = {0.62f, 0.6f, 0.68f}},
    {.Zenith = {0.12f, 0.36f, 0.8f},
     .Horizon = {0.68f, 0.82f, 0.96f},
     .Below = {0.6f, 0.72f, 0.84f},
     .SunAzimuth = 210,
     .SunElevation = 62,
     .Sun = {1, 0.98f, 0.92f},
     .SunGlow = 0.45f,
     .CloudLit = {1, 1, 1},
     .CloudShade = {0.7f, 0.75f, 0.82f}},
    {.Zenith = {0.17f, 0.38f, 0.76f},
     .Horizon = {0.85f, 0.84f, 0.82f},
     .Below = {0.7f, 0.72f, 0.74f},
     .SunAzimuth = 250,
     .SunElevation = 30,
     .Sun = {1, 0.92f, 0.75f},
     .SunGlow = 0.6f,
     .CloudLit = {1, 0.97f, 0.9f},
     .CloudShade = {0.66f, 0.66f, 0.72f}},
    {.Zenith = {0.12f, 0.14f, 0.36f},
     .Horizon = {0.98f, 0.52f, 0.3f},
     .Below = {0.45f, 0.32f, 0.32f},
     .SunAzimuth = 285,
     .SunElevation = 2,
     .Sun = {1, 0.6f, 0.3f},
     .SunGlow = 1.0f,
     .CloudLit = {0.98f, 0.6f, 0.45f},
     .CloudShade = {0.3f, 0.24f, 0.34f}},
    {.Zenith = {0.01f, 0.015f, 0.05f},
     .Horizon = {0.05f, 0.07f, 0.14f},
     .Below = {0.04f, 0.05f, 0.09f},
     .SunAzimuth = 150,
     .SunElevation = 40,
     .Sun = {0.85f, 0.88f, 0.95f},
     .SunGlow = 0.08f,
     .CloudLit = {0.12f, 0.13f, 0.18f},
     .CloudShade = {0.05f, 0.055f, 0.08f},
     .Stars = 0.035f},
};

// A unit vector with y up: azimuth 90 at elevation 0 gives (1, 0, 0).
Vector3 Direction(float azimuthDeg, float elevationDeg) {
  const float az = azimuthDeg * Mathf::Deg2Rad, el = elevationDeg * Mathf::Deg2Rad;
  return {std::cos(el) * std::sin(az), std::sin(el), std::cos(el) * std::cos(az)};
}

// Cloud cover (0 clear … 1 overcast) and thickness in one direction: a layer seen in
// perspective, thinning into haze at the horizon. Everything reads the direction only, so the
// picture meets itself at the wrap and at the zenith.
struct Cloud {
  float Cover = 0, Thick = 0;
};
Cloud CloudAt(const Vector3& d) {
  if (d.y <= 0.02f) return {};
  // Projects the direction onto a flat layer overhead, so clouds shrink and crowd towards the
  // horizon. The added 0.12 keeps the divisor away from zero; at the lowest height let through,
  // 0.02, the coordinate reaches about 11.
  const float px = d.x / (d.y + 0.12f) * 1.6f, pz = d.z / (d.y + 0.12f) * 1.6f;
  const float n = IslandNoise::Fbm(px, pz, 5, kCloudSeed);
  const float fade = IslandNoise::SmoothStep(0.02f, 0.2f, d.y);
  // Cover begins at noise 0.5 and thickness only at 0.58, so thin cloud edges keep the lit colour
  // and shade gathers in the cores.
  return {IslandNoise::SmoothStep(0.5f, 0.7f, n) * fade, IslandNoise::SmoothStep(0.58f, 0.85f, n)};
}

// A few pinpoint stars on a fixed grid of directions.
float StarAt(const Vector3& d, float share) {
  if (share <= 0 || d.y < 0.05f) return 0;
  // Space is cut into cells 1/180 wide, and a direction looks only at the cell it falls in.
  constexpr float kCells = 180;
  const int cx = static_cast<int>(std::floor(d.x * kCells)), cy = static_cast<int>(std::floor(d.y * kCells)),
            cz = static_cast<int>(std::floor(d.z * kCells));
  // One hash serves twice: its low 16 bits decide whether the cell holds a star, so a share of
  // 0.035 picks about one cell in 29, and the next 8 bits set the brightness.
  const uint32_t h = IslandNoise::Hash(cx * 7919 + cz, cy, 0x57A25u);
  if (static_cast<float>(h & 0xFFFFu) / 65535.0f >= share) return 0;
  // Keeps the star between 0.2 and 0.8 of the cell along each axis, away from the walls where it
  // would be cut off.
  const auto jitter = [&](uint32_t salt) { return IslandNoise::Lattice(cx + cz * 31, cy, salt) * 0.6f + 0.2f; };
  const Vector3 centre((cx + jitter(1)) / kCells, (cy + jitter(2)) / kCells, (cz + jitter(3)) / kCells);
  // The centre is pushed onto the unit sphere, where the directions lie, and the distance is
  // measured in cells. Light ends at 1 / 2.2, about 0.45 of a cell.
  const float dist = (d - centre.Normalized()).Magnitude() * kCells;
  const float b = std::max(0.0f, 1 - dist * 2.2f);
  return b * b * (0.4f + 0.6f * static_cast<float>((h >> 16) & 0xFFu) / 255.0f);
}

Color SkyAt(const SkyPanorama::Palette& p, const Vector3& d, const Vector3& sun) {
  // Elevation scaled to -1 … 1. Rounding can push d.y just past 1, where asin would give NaN,
  // hence the clamp.
  const float el = std::asin(std::clamp(d.y, -1.0f, 1.0f)) / (Mathf::Pi * 0.5f);
  // The power below 1 makes the colour leave the horizon quickly: at el = 0.1 it is already 35% of
  // the way to the zenith. Downwards the change is complete at -0.08, about 7 degrees.
  Color c = el >= 0 ? Color::Lerp(p.Horizon, p.Zenith, std::pow(el, 0.45f))
                    : Color::Lerp(p.Horizon, p.Below, IslandNoise::SmoothStep(0, 0.08f, -el));
  const float toSun = std::max(0.0f, Vector3::Dot(d, sun));
  // A tight halo plus a wide one that is strongest near the horizon. Directions facing away from
  // the sun get none.
  const float glow = p.SunGlow * (std::pow(toSun, 12.0f) + 0.5f * std::pow(toSun, 3.0f) * (1 - std::fabs(el)));
  // The limits are cosines: the disk is full within about 1.4 degrees of its centre and gone at 2.
  const float disk = IslandNoise::SmoothStep(0.9994f, 0.9997f, toSun);
  c = c + p.Sun * (glow + disk * 1.2f);
  if (el >= 0) c = c + Color(1, 1, 1) * StarAt(d, p.Stars);
  const Cloud cl = CloudAt(d);
  // Clouds are blended last so that they cover sun and stars; adding those afterwards would let
  // them shine through.
  if (cl.Cover > 0) {
    Color cloud = Color::Lerp(p.CloudLit, p.CloudShade, cl.Thick * 0.75f);
    cloud = cloud + p.Sun * (p.SunGlow * 0.35f * std::pow(toSun, 6.0f));
    c = Color::Lerp(c, cloud, cl.Cover);
  }
  return c;
}
}  // namespace

// An index out of range gets the nearest sky: -1 the first, 9 the last.
const SkyPanorama::Palette& SkyPanorama::Of(int index) { return kPalettes[std::clamp(index, 0, Count - 1)]; }

Image SkyPanorama::Paint(int index, int width, int height) {
  const Palette& p = Of(index);
  const Vector3 sun = Direction(p.SunAzimuth, p.SunElevation);
  Image img(width, height);
  for (int y = 0; y < height; ++y) {
    // Samples pixel centres: with 512 rows the first lies at 89.82 degrees, not at the pole. The
    // columns do the same, so the first and last sit half a pixel either side of north and no
    // column is doubled.
    const float elevation = 90 - (static_cast<float>(y) + 0.5f) * 180 / static_cast<float>(height);
    for (int x = 0; x < width; ++x) {
      const float azimuth = (static_cast<float>(x) + 0.5f) * 360 / static_cast<float>(width);
      const Color c = SkyAt(p, Direction(azimuth, elevation), sun);
      // A trace of noise below one step of 8 bits breaks up banding in the long gradients.
      const float dither = (IslandNoise::Lattice(x, y, 0xD17u) - 0.5f) / 255.0f;
      uint8_t* px = img.At(x, y);
      // Halo and disk can lift a channel above 1, so it is clamped before the conversion to a
      // byte.
      px[0] = static_cast<uint8_t>(std::lround(Mathf::Clamp01(c.r + dither) * 255));
      px[1] = static_cast<uint8_t>(std::lround(Mathf::Clamp01(c.g + dither) * 255));
      px[2] = static_cast<uint8_t>(std::lround(Mathf::Clamp01(c.b + dither) * 255));
      px[3] = 255;
    }
  }
  return img;
}

std::filesystem::path SkyPanorama::BakedFile(const std::filesystem::path& assetDir, int index) {
  return assetDir / "sky" / ("Skybox_" + std::to_string(index) + ".png");
}

std::shared_ptr<Texture2D> SkyPanorama::Load(const std::filesystem::path& assetDir, int index) {
  Image img;
  const std::filesystem::path file = BakedFile(assetDir, index);
  std::error_code ec;
  // The tests run left to right, so a file is read only if it exists, and its size is checked only
  // after a successful read. The error code keeps a failed lookup from throwing; it counts as a
  // missing file.
  if (!std::filesystem::exists(file, ec) || !ReadPng(file.string(), img) || img.Width != Width ||
      img.Height != Height) {
    Log::Warning("No baked sky " + file.generic_string() + "; painting Skybox_" + std::to_string(index) + " now");
    img = Paint(index);
  }
  auto tex = std::make_shared<Texture2D>(std::move(img));
  tex->Name = "Skyboxes/Skybox_" + std::to_string(index);
  // Clamped: repeating would blend the zenith row with the nadir's at the top of the dome. The
  // dome's own seam column keeps the wrap in u.
  tex->Wrap = Texture::WrapMode::Clamp;
  return tex;
}

void SkyPanorama::Register(Resources& resources, const std::filesystem::path& assetDir) {
  // The loader runs after this call has returned, so the folder and index are captured by value.
  for (int i = 0; i < Count; ++i)
    resources.RegisterLoader<Texture2D>("Skyboxes/Skybox_" + std::to_string(i),
                                        [assetDir, i] { return Load(assetDir, i); });
}

}  // namespace tv
