#pragma once
#include "platform/core/Color.h"
#include "platform/scene/Component.h"

namespace tv {

// One lamp's glow, drawn by a FlareBatch as an additive sprite at the object's position.
class LensFlare : public Component {
 public:
  Color Tint = Color::White();
  float Brightness = 1.0f;
  // Sprite size as a fraction of the view height at Brightness 1.
  float Size = 0.03f;
  // Farther than this from the camera the lamp is not drawn (0: no limit).
  float MaxDistance = 0.0f;
  // Hides the lamp without deactivating its object (runway light animations).
  bool DisabledDuringPlay = false;
};

}  // namespace tv
