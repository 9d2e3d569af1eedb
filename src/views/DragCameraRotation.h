#pragma once
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"
#include "platform/widgets/PointerEvent.h"

namespace tv {

class CameraFollow;

// The open sky of the head-up display: a drag that starts on no control turns the chase camera.
class DragCameraRotation : public Component, public PointerHandler {
 public:
  Ref<CameraFollow> PrimaryCameraFollow;

  void OnPointerDrag(Vector2 deltaPixels, const PointerInfo& p) override;
};

}  // namespace tv
