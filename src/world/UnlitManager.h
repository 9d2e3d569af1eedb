#pragma once
#include <memory>
#include <vector>

#include "platform/scene/Component.h"

namespace tv {

class Material;

// Pushes one lighting level into the materials that fake their own lighting.
class UnlitManager : public Component {
 public:
  static inline UnlitManager* Instance = nullptr;
  std::vector<std::shared_ptr<Material>> UnlitFakeLightingMats;
  float CurLightLevel = 0;

  void SetLightLevels(float Lighting);

  void OnCreate() override;
  void OnDestroy() override;
};

}  // namespace tv
