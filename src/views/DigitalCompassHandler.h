#pragma once
#include "platform/scene/Component.h"

namespace tv {

// The heading strip: a long label that slides under a clipping panel, 360 degrees over 1494
// units (N at +747 and -747, S at 0).
class DigitalCompassHandler : public Component {
 public:
  static constexpr float HalfSpan = 747;
  // The strip's local x for a heading in degrees.
  static float StripX(float yawDegrees);

  void OnFrame() override;
};

}  // namespace tv
