#pragma once
#include "platform/scene/Component.h"

namespace tv {

// The attitude needles: the pitch needle's art lies 16 degrees off its axis, the roll needle's
// on it.
class RotateToCurrentXAngle : public Component {
 public:
  static constexpr float ArtOffset = -16;
  void OnFrame() override;
};

class RotateToCurrentZAngle : public Component {
 public:
  void OnFrame() override;
};

}  // namespace tv
