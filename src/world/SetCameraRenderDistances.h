#pragma once
#include <vector>

#include "platform/scene/Component.h"

namespace tv {

class Camera;

struct LayerMaskRenderDistanceOverride {
  int LayerID = 0;  // a render layer, 0 to 31
  float ViewDistance = 0;
};

// Gives its own camera a whole table of per-layer draw distances (0: the far clip).
class SetCameraRenderDistances : public Component {
 public:
  Camera* SelfCamera = nullptr;
  std::vector<LayerMaskRenderDistanceOverride> LayerMaskData;

  void OnCreate() override;
};

}  // namespace tv
