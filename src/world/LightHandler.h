#pragma once
#include <memory>

#include "platform/scene/Component.h"

namespace tv {

class Material;
class Renderer;

// One lamp drawn by a renderer: switched, or blinking at an interval.
class LightHandler : public Component {
 public:
  std::shared_ptr<Material> LightMaterial;
  bool FlashIsActive = false;
  float FlashSpeed = 1;
  float FlashCounter = 0;
  Renderer* SelfRenderer = nullptr;

  // Stops blinking; true hides the lamp and false shows it, as the scene's events expect.
  void SetLight(bool State);
  void SetFlashing(float FlashInterval);

  void OnCreate() override;
  void OnFrame() override;
};

}  // namespace tv
