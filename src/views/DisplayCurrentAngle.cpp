/*
 * Two matching components that write the aircraft's pitch and roll into their labels each frame,
 * sharing one text format.
 */
#include "views/DisplayCurrentAngle.h"

#include "flight/FlightHandler.h"
#include "platform/core/Mathf.h"
#include "platform/widgets/Label.h"
#include "views/InstrumentReads.h"

namespace tv {

// Rounds to whole degrees, so -12.4 reads "-12°".
std::string DisplayCurrentXAngle::AngleText(float degrees) { return std::to_string(Mathf::RoundToInt(degrees)) + "°"; }

void DisplayCurrentXAngle::OnCreate() {
  if (!SelfLabel) SelfLabel = GetGameObject().GetComponent<Label>();
}

void DisplayCurrentXAngle::OnFrame() {
  FlightHandler* fh = InstrumentFlight();
  // With no flight or no label the last text stays; OnCreate does not report a missing label.
  if (Label* label = SelfLabel.Get(); fh && label) label->SetText(AngleText(fh->GetPitchDegrees()));
}

void DisplayCurrentZAngle::OnCreate() {
  if (!SelfLabel) SelfLabel = GetGameObject().GetComponent<Label>();
}

void DisplayCurrentZAngle::OnFrame() {
  FlightHandler* fh = InstrumentFlight();
  if (Label* label = SelfLabel.Get(); fh && label)
    label->SetText(DisplayCurrentXAngle::AngleText(fh->GetRollDegrees()));
}

}  // namespace tv
