#pragma once
#include <array>

#include "platform/core/Vector3.h"
#include "platform/scene/GameObject.h"

namespace tv {

// The 2D box that makes an object receive UI events. Offset and Size are in the object's local
// units; a zero Size means the rectangle of the widget on the same object.
class TouchArea : public Component {
 public:
  Vector2 Offset;
  Vector2 Size;

  std::array<Vector3, 4> WorldCorners() const;
  // Active, enabled, the object's widget (if any) enabled, and no handler on it refusing input
  // (a button whose isEnabled is off lets touches through to what lies below).
  bool CanReceive() const;
};

}  // namespace tv
