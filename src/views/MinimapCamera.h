#pragma once
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

namespace tv {

class Camera;

// The minimap's top-down camera: high over the aircraft, turned with its heading, seeing as far
// as the map's zoom asks. It draws into the texture the round map on the display shows.
class MinimapCamera : public Component {
 public:
  static inline MinimapCamera* Instance = nullptr;
  Ref<Camera> SelfCamera;
  bool DoRotate = true;
  static constexpr float Height = 2500;

  void OnCreate() override;
  void OnDestroy() override;
  void OnFrame() override;
};

}  // namespace tv
