#include "views/AltimeterHandler.h"

#include <cmath>

#include "flight/FlightManager.h"
#include "platform/core/Format.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/ProgressBar.h"
#include "views/InstrumentReads.h"

namespace tv {

std::string AltimeterHandler::AltitudeText(float altitude) {
  // No decimals, halves away from zero as the grouped number format rounds.
  return Format::Thousands(static_cast<int64_t>(std::round(altitude))) + " 英尺";
}

void AltimeterHandler::OnFrame() {
  FlightManager* fm = InstrumentManager();
  if (!fm) return;
  if (ProgressBar* bar = SelfProgressBar.Get()) bar->SetValue(1 - fm->Altitude / FullScale);
  if (Label* label = AltitudeLabel.Get()) label->SetText(AltitudeText(fm->Altitude));
}

}  // namespace tv
