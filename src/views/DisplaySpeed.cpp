/*
 * Shows one character of the rounded speed, so a full counter takes three of these, each with its
 * own SelfDigit.
 */
#include "views/DisplaySpeed.h"

#include "flight/FlightHandler.h"
#include "platform/core/Log.h"
#include "platform/core/Mathf.h"
#include "platform/scene/Scene.h"
#include "platform/widgets/Label.h"
#include "views/InstrumentReads.h"

namespace tv {

std::string DisplaySpeed::DigitText(float speed, SpeedLabelDigit digit) {
  std::string s = std::to_string(Mathf::RoundToInt(speed));
  static const char* const kPad[] = {"000", "00", "0"};
  // The pad is picked by the text's length: "42" has two characters, takes kPad[2] and becomes
  // "042".
  if (s.size() < 3) s = kPad[s.size()] + s;
  const auto i = static_cast<size_t>(digit);
  return i < s.size() ? s.substr(i, 1) : "0";
}

// Without an assigned label or one on the object, the whole object is destroyed.
void DisplaySpeed::OnCreate() {
  if (!SelfLabel) SelfLabel = GetGameObject().GetComponent<Label>();
  if (SelfLabel) return;
  Log::Warning("The label for the altitude display is missing on " + GetGameObject().Name());
  GetScene().Destroy(&GetGameObject());
}

void DisplaySpeed::OnFrame() {
  FlightHandler* fh = InstrumentFlight();
  Label* label = SelfLabel.Get();
  if (!fh || !label) return;
  label->SetText(DigitText(fh->PlaneSpeed, SelfDigit));
}

}  // namespace tv
