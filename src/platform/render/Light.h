#pragma once
#include "platform/core/Color.h"
#include "platform/scene/Component.h"

namespace tv {

// The directional sun: it shines along its transform's forward axis. The brightest active
// light lights the scene.
class Light : public Component {
 public:
  enum class LightType { Directional };
  LightType Type = LightType::Directional;
  Color LightColor = Color(1.0f, 0.96f, 0.88f);
  float Intensity = 1.0f;
  uint32_t CullingMask = 0xFFFFFFFFu;
};

}  // namespace tv
