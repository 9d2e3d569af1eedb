#pragma once
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

namespace tv {

// Shows its content only while the chase camera is on one of the aircraft's viewpoints (the
// cockpit status strip on the front one).
class ShowInViewpoint : public Component {
 public:
  int CameraAngleID = 1;
  Ref<GameObject> Content;

 protected:
  void OnFrame() override;
};

}  // namespace tv
