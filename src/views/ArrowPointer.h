#pragma once
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

namespace tv {

class MeshRenderer;
class Sprite;

// Points at the current destination: a sprite on the display turned in the screen plane by the
// destination's bearing from the nose, or a 3D arrow in a cockpit easing towards it. Hidden on
// free flights, where it keeps turning.
class ArrowPointer : public Component {
 public:
  bool Is2D = true;
  Ref<Sprite> SelfSprite;
  Ref<MeshRenderer> SelfRenderer;

  void OnCreate() override;
  void OnFrame() override;
};

}  // namespace tv
