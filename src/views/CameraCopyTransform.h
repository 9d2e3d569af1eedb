#pragma once
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

namespace tv {

// Takes another object's world pose after every frame hook has moved it: the aircraft's own
// camera rides with the chase camera this way.
class CameraCopyTransform : public Component {
 public:
  Ref<GameObject> Target;
  bool RotationOnly = false;

  void OnLateFrame() override;
};

}  // namespace tv
