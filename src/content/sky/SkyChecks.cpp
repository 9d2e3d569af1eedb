/*
 * Checks the sky panoramas and reports the first problem found. Each picture is loaded, then
 * tested for its size, for a visible seam at the wrap and for an uneven zenith row, and its mean
 * brightness is kept. Once all have passed, the night is compared with a fixed limit and with the
 * other skies. SkyPanorama::Load paints a picture when no usable baked file is there, so a missing
 * bake does not fail this check.
 */
#include "content/sky/SkyChecks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "content/sky/SkyPanorama.h"
#include "platform/render/Texture2D.h"

namespace tv::WorldChecks {

namespace {
// Rec. 709 weights applied to the stored bytes as they are, scaled to 0 … 1.
float Luma(const uint8_t* p) { return (0.2126f * p[0] + 0.7152f * p[1] + 0.0722f * p[2]) / 255.0f; }
// The largest change in a single channel, so a shift in hue counts even where brightness stays
// equal.
float Step(const uint8_t* a, const uint8_t* b) {
  return std::max({std::abs(a[0] - b[0]), std::abs(a[1] - b[1]), std::abs(a[2] - b[2])}) / 255.0f;
}

// The largest step across the wrap, against the largest step between neighbouring columns.
float WrapStep(const Image& img) {
  float seam = 0;
  for (int y = 0; y < img.Height; ++y) seam = std::max(seam, Step(img.At(0, y), img.At(img.Width - 1, y)));
  return seam;
}
float InnerStep(const Image& img) {
  float inner = 0;
  for (int y = 0; y < img.Height; ++y)
    for (int x = 1; x < img.Width; ++x) inner = std::max(inner, Step(img.At(x, y), img.At(x - 1, y)));
  return inner;
}
// How much the top row (all but the zenith itself) changes round the sky.
float ZenithSpread(const Image& img) {
  // Starting from the opposite ends lets the first pixel set both limits.
  float lo = 1, hi = 0;
  for (int x = 0; x < img.Width; ++x) {
    const float l = Luma(img.At(x, 0));
    lo = std::min(lo, l), hi = std::max(hi, l);
  }
  return hi - lo;
}
float SkyLuma(const Image& img) {
  double sum = 0;
  // Row 0 is the zenith, so the upper half of the rows is the part above the horizon.
  for (int y = 0; y < img.Height / 2; ++y)
    for (int x = 0; x < img.Width; ++x) sum += Luma(img.At(x, y));
  return static_cast<float>(sum / (static_cast<double>(img.Width) * (img.Height / 2)));
}
std::string Figure(float v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.3f", v);
  return b;
}
}  // namespace

Result Sky(const std::filesystem::path& assetDir) {
  Result r{.Name = "sky", .Ok = true, .Detail = ""};
  float skyLuma[SkyPanorama::Count] = {};
  for (int i = 0; i < SkyPanorama::Count && r.Ok; ++i) {
    const auto tex = SkyPanorama::Load(assetDir, i);
    const Image& img = tex->GetImage();
    const std::string which = "Skybox_" + std::to_string(i);
    if (img.Width != SkyPanorama::Width || img.Height != SkyPanorama::Height) {
      r = {.Name = "sky",
           .Ok = false,
           .Detail =
               which + " is not " + std::to_string(SkyPanorama::Width) + "x" + std::to_string(SkyPanorama::Height)};
      break;
    }
    // Stars are single bright pixels: the seam may not step further than the picture does inside.
    if (const float seam = WrapStep(img), inner = InnerStep(img); seam > inner + 1e-6f)
      r = {.Name = "sky",
           .Ok = false,
           .Detail = which + " steps " + Figure(seam) + " at the wrap (inside " + Figure(inner) + ")"};
    else if (const float spread = ZenithSpread(img); spread > 0.04f)
      r = {.Name = "sky", .Ok = false, .Detail = which + " varies " + Figure(spread) + " round the zenith"};
    skyLuma[i] = SkyLuma(img);
  }
  // The night is the last panorama. After an earlier failure its entry may still be 0, which is
  // why the tests below look at r.Ok first.
  const float night = skyLuma[SkyPanorama::Count - 1];
  if (r.Ok && night > 0.12f)
    r = {.Name = "sky", .Ok = false, .Detail = "the night sky is not dark on its own (" + Figure(night) + ")"};
  // Every other sky must be at least twice as bright: with a night of 0.05 a sky at 0.09 fails.
  for (int i = 0; r.Ok && i < SkyPanorama::Count - 1; ++i)
    if (skyLuma[i] < night * 2)
      r = {.Name = "sky", .Ok = false, .Detail = "Skybox_" + std::to_string(i) + " is as dark as the night"};
  if (r.Ok) r.Detail = "night " + Figure(night) + ", day " + Figure(skyLuma[2]);
  return r;
}

}  // namespace tv::WorldChecks
