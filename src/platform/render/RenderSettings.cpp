/*
 * Holds the scene-wide fog and ambient light as statics and turns a distance into a fog fraction
 * for the chosen mode.
 */
#include "platform/render/RenderSettings.h"

#include <cmath>

namespace tv {

bool RenderSettings::Fog = false;
Color RenderSettings::FogColor = Color(0.5f, 0.5f, 0.5f);
RenderSettings::FogMode RenderSettings::FogModeValue = RenderSettings::FogMode::ExponentialSquared;
float RenderSettings::FogDensity = 0.01f;
float RenderSettings::FogStartDistance = 0.0f;
float RenderSettings::FogEndDistance = 300.0f;
Color RenderSettings::AmbientLight = Color(0.2f, 0.2f, 0.2f);

float RenderSettings::FogFactor(float d) {
  if (!Fog) return 0.0f;
  d = std::max(d, 0.0f);
  switch (FogModeValue) {
    case FogMode::Linear:
      // An empty or reversed range would divide by zero or flip the ramp, so it becomes a hard
      // step at the end distance.
      if (FogEndDistance <= FogStartDistance) return d >= FogEndDistance ? 1.0f : 0.0f;
      return Mathf::Clamp01((d - FogStartDistance) / (FogEndDistance - FogStartDistance));
    case FogMode::Exponential: return 1.0f - std::exp(-FogDensity * d);
    // With density 0.01, a distance of 100 gives 1 - exp(-1), about 0.63.
    case FogMode::ExponentialSquared: return 1.0f - std::exp(-(FogDensity * d) * (FogDensity * d));
  }
  return 0.0f;
}

// Repeats the initial values above, so change both together.
void RenderSettings::Reset() {
  Fog = false;
  FogColor = Color(0.5f, 0.5f, 0.5f);
  FogModeValue = FogMode::ExponentialSquared;
  FogDensity = 0.01f;
  FogStartDistance = 0.0f;
  FogEndDistance = 300.0f;
  AmbientLight = Color(0.2f, 0.2f, 0.2f);
}

}  // namespace tv
