#pragma once
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

namespace tv {

class Camera;

// Small things ("Default" and "Buildings") stop being drawn past one distance, well inside the
// far clip.
class SetCullRanges : public Component {
 public:
  Ref<Camera> SelfCamera;
  int MinorObjectViewDistance = 2000;

  void SetCullRange(float CullRangeAmount);
  void OnCreate() override { SetCullRange(static_cast<float>(MinorObjectViewDistance)); }
};

}  // namespace tv
