#include "platform/render/QualitySettings.h"

#include <algorithm>

#include "platform/core/Log.h"

namespace tv {

namespace {
// Low keeps software rasterizers and small phones smooth; High is what a desktop GPU shrugs at.
// Low's fog ends short of its 10000 far clip, so the ground fades out instead of being cut.
const QualitySettings::Preset kPresets[3] = {
    {.Name = "Low",
     .AntiAliasing = 0,
     .DrawDistanceScale = 0.6f,
     .ParticleBudget = 0.5f,
     .MeshUploadsPerFrame = 4,
     .ShadowMapSize = 0,
     .Trilinear = false,
     .Anisotropy = 1,
     .FogEndLimit = 9000},
    {.Name = "Mid",
     .AntiAliasing = 2,
     .DrawDistanceScale = 0.8f,
     .ParticleBudget = 0.75f,
     .MeshUploadsPerFrame = 6,
     .ShadowMapSize = 1024,
     .Trilinear = true,
     .Anisotropy = 1},
    {.Name = "High",
     .AntiAliasing = 4,
     .DrawDistanceScale = 1.0f,
     .ParticleBudget = 1.0f,
     .MeshUploadsPerFrame = 8,
     .ShadowMapSize = 2048,
     .TerrainShadows = true,
     .Trilinear = true,
     .Anisotropy = 8},
};
}  // namespace

int QualitySettings::level_ = 2;

void QualitySettings::SetQualityLevel(int index) {
  if (index < 0 || index >= Count()) {
    Log::Warning("Quality level " + std::to_string(index) + " does not exist; keeping " + kPresets[level_].Name);
    return;
  }
  level_ = index;
}

const QualitySettings::Preset& QualitySettings::Get(int index) { return kPresets[std::clamp(index, 0, 2)]; }

}  // namespace tv
