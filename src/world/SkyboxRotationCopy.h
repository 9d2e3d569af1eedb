#pragma once
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

namespace tv {

class Camera;

// On the sky camera at the dome's centre: it turns with the camera the player looks through,
// so the dome behind the world moves with the view.
class SkyboxRotationCopy : public Component {
 public:
  Ref<Camera> PrimaryGameCamera;
  Ref<Camera> PlaneSelectCamera;

  // After every frame hook, so a camera turned this frame is followed in the same frame.
  void OnLateFrame() override;
};

}  // namespace tv
