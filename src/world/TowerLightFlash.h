#pragma once
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

namespace tv {

class LensFlare;

// A tower's beacon: one lamp of the list lit at a time, stepping on every switch time.
class TowerLightFlash : public Component {
 public:
  std::vector<Ref<LensFlare>> TowerLights;
  float TimeBetweenLightSwitch = 0.25f;
  int CurLight = 0;
  float NextLightWaitTime = 0;

  void OnFrame() override;
};

}  // namespace tv
