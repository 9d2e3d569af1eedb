#pragma once
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

namespace tv {

class Camera;

// The damaged-camera look of one mission: grey and grainy on that level only. It sits on the
// camera that draws last over the world (the aircraft's), since the effects filter everything
// drawn before them.
class BrokenCameraHandler : public Component {
 public:
  static constexpr int BrokenLevel = 34;
  // Its own camera, whose two image effects it switches (grayscale, noise and grain).
  Ref<Camera> SelfCamera;

  void OnCreate() override;
  void OnFrame() override;
};

}  // namespace tv
