#pragma once
#include "platform/scene/Component.h"

namespace tv {

// Puts its renderer's shared material into a draw-order queue. The scene assembly calls
// OnValidate once it has set the queue, as an editor would on a change.
class SetRenderQueue : public Component {
 public:
  int RenderQueue = -1;
  void OnValidate();
};

}  // namespace tv
