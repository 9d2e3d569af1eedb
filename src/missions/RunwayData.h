#pragma once
#include "platform/scene/GameObject.h"
#include "world/RunwayLightFlash.h"

namespace tv {

// The mission side of one runway, on the runway's switchable object: where a take-off starts in
// either direction, the landing goal (its object holds the "Landing Zone" trigger), and the
// runway's lamps (which stand outside the switchable object; the scene sets them, else its own).
class RunwayData : public Component {
 public:
  Ref<RunwayLightFlash> RunwayLightHandler;
  Ref<GameObject> SpawnPosFwd;
  Ref<GameObject> SpawnPosBkwd;
  Ref<GameObject> RunwayPos;

  void OnCreate() override {
    if (!RunwayLightHandler) RunwayLightHandler = GetGameObject().GetComponent<RunwayLightFlash>();
  }
};

}  // namespace tv
