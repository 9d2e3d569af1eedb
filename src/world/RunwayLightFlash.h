#pragma once
#include "missions/data/LevelData.h"
#include "platform/core/Color.h"
#include "platform/scene/Component.h"

namespace tv {

// The landing-light rows of one runway. For now it keeps the colour and the light sequence a
// mission gives it; the lamps and their travelling gap join it with the runway lighting.
class RunwayLightFlash : public Component {
 public:
  using RunwayModes = LevelEnums::RunwayModes;

  tv::Color LightColor{1, 0.556f, 0, 1};
  RunwayModes Mode = RunwayModes::Normal;

  void SetColor(const tv::Color& NewColor) { LightColor = NewColor; }
  void SetRunwayMode(RunwayModes NewMode) { Mode = NewMode; }
};

}  // namespace tv
