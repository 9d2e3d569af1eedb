#pragma once
#include <memory>

#include "platform/scene/GameObject.h"

namespace tv {

class Material;
class MeshRenderer;

// One gate of a level's waypoint chain (an object tagged "Waypoint" that the aircraft flies
// through). Its look follows its state through the flight controller's three materials.
class WaypointHandler : public Component {
 public:
  enum class WaypointStates { Inactive = 0, Active = 1, Collected = 2 };

  WaypointStates WaypointState = WaypointStates::Inactive;
  Ref<MeshRenderer> SelfRenderer;

  void OnCreate() override;
  void SetState(WaypointStates NewState);
};

}  // namespace tv
