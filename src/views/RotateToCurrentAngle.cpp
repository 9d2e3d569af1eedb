/*
 * Turns each needle about its local z axis from the flown aircraft's attitude, keeping x and y;
 * outside a mission the needles stay put. A pitch of 10 gives -26, a roll of 10 gives 10.
 */
#include "views/RotateToCurrentAngle.h"

#include "flight/FlightHandler.h"
#include "platform/scene/Transform.h"
#include "views/InstrumentReads.h"

namespace tv {

void RotateToCurrentXAngle::OnFrame() {
  FlightHandler* fh = InstrumentFlight();
  if (!fh) return;
  const Vector3 own = GetTransform().LocalEulerAngles();
  GetTransform().SetLocalEulerAngles({own.x, own.y, ArtOffset - fh->GetPitchDegrees()});
}

void RotateToCurrentZAngle::OnFrame() {
  FlightHandler* fh = InstrumentFlight();
  if (!fh) return;
  const Vector3 own = GetTransform().LocalEulerAngles();
  GetTransform().SetLocalEulerAngles({own.x, own.y, fh->GetRollDegrees()});
}

}  // namespace tv
