#pragma once
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

namespace tv {

class Camera;

// The chase camera of the flight: follows the current aircraft and switches between its
// viewpoints. The flight controller resets it at every start and sets its clip ranges.
class CameraFollow : public Component {
 public:
  static inline CameraFollow* Instance = nullptr;
  Ref<Camera> MainCamera;

  void ResetCamera();
  void SetNearClipRange(float Near);
  void SetFarClipRange(float Far);
  // Moves on to the aircraft's next viewpoint (the chase view, then its extra angles).
  void NextCamera();

  void OnCreate() override;
  void OnDestroy() override;
};

}  // namespace tv
