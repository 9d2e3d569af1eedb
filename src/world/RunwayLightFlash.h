#pragma once
#include <vector>

#include "missions/data/LevelData.h"
#include "platform/core/Color.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

namespace tv {

class LensFlare;

// The two landing-light rows of a runway: a dark gap travels along both rows (towards the
// runway in Normal, away in Reverse), or every lamp stays on or off. Lamp i of both rows acts
// together; a lamp is shown or hidden by its flare's flag, never by switching its object.
class RunwayLightFlash : public Component {
 public:
  using RunwayModes = LevelEnums::RunwayModes;

  std::vector<Ref<LensFlare>> LandingLightsLeft;
  std::vector<Ref<LensFlare>> LandingLightsRight;
  RunwayModes CurrentMode = RunwayModes::Normal;
  int TotalLightsOff = 3;
  int TotalLightGaps = 1;
  int TotalLights = 0;
  std::vector<int> CurLightsPos;
  std::vector<int> TotalLightPos;
  std::vector<float> LightCurWaitTime;
  float LightChangeTime = 0.08f;
  int DistanceOverride = 7000;

  void SetColor(const Color& NewColor);
  void SetRunwayMode(RunwayModes NewMode);
  // Lamp i of both rows, i taken round the row (any integer names a lamp).
  void ShowLamp(int i, bool Shown);
  bool IsLampShown(int i) const;
  int Wrap(int i) const;

  void OnCreate() override;
  void OnFrame() override;

 private:
  void StepGap(size_t g);
};

}  // namespace tv
