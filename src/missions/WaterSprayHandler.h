#pragma once
#include <cstdint>

#include "platform/scene/Component.h"
#include "platform/tasks/Task.h"

namespace tv {

// Under a water bomber's fuselage: looks straight down for a fire each physics step and, while
// the spray is on over one, puts it out after a delay that grows with the height.
class WaterSprayHandler : public Component {
 public:
  static constexpr float SprayRadius = 50;

  bool IsAboveFire = false;
  float MaxFireRaycastDist = 10000;
  uint32_t AllowsLayers = 0;
  // Kept when the cast hits something on those layers that is not one of the fires.
  int ActiveFireID = -1;

  void OnPhysicsStep() override;
  void OnFrame() override;

 private:
  Task ConfirmFire(int ID, double Delay);
};

}  // namespace tv
