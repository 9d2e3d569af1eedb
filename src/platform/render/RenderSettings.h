#pragma once
#include "platform/core/Color.h"

namespace tv {

// Scene-wide lighting and fog. Plain state the renderer reads every frame.
class RenderSettings {
 public:
  enum class FogMode { Linear, Exponential, ExponentialSquared };

  static bool Fog;
  static Color FogColor;
  static FogMode FogModeValue;
  static float FogDensity;        // exponential modes
  static float FogStartDistance;  // linear mode
  static float FogEndDistance;
  static Color AmbientLight;

  // Fraction of the fog colour at a distance (0 = clear, 1 = fully fogged).
  static float FogFactor(float distance);
  static void Reset();
};

}  // namespace tv
