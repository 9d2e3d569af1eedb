/*
 * Slides the strip each frame to the aircraft's yaw, changing only its local x.
 */
#include "views/DigitalCompassHandler.h"

#include "flight/FlightHandler.h"
#include "platform/core/Mathf.h"
#include "platform/scene/Transform.h"
#include "views/InstrumentReads.h"

namespace tv {

float DigitalCompassHandler::StripX(float yawDegrees) {
  // A heading of 90 gives t = 0.25 and x = 373.5; values outside 0 to 360 stop at the ends.
  const float t = Mathf::Clamp01(yawDegrees / 360);
  return -(2 * t - 1) * HalfSpan;
}

void DigitalCompassHandler::OnFrame() {
  FlightHandler* fh = InstrumentFlight();
  if (!fh) return;
  Vector3 p = GetTransform().LocalPosition();
  p.x = StripX(fh->GetTransform().EulerAngles().y);
  GetTransform().SetLocalPosition(p);
}

}  // namespace tv
