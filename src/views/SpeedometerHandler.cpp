#include "views/SpeedometerHandler.h"

#include <string>

#include "flight/FlightHandler.h"
#include "flight/FlightManager.h"
#include "platform/core/Mathf.h"
#include "platform/loop/Time.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/ProgressBar.h"
#include "views/InstrumentReads.h"

namespace tv {

void SpeedometerHandler::OnFrame() {
  FlightHandler* fh = InstrumentFlight();
  if (!fh) return;
  CurLerpSpeed = Mathf::Lerp(CurLerpSpeed, fh->PlaneSpeed, Time::DeltaTime() * 5);
  if (ProgressBar* bar = SelfProgressBar.Get()) bar->SetValue(1 - CurLerpSpeed / FullScale);
  // Whole units towards zero: an aircraft at rest jitters a hair below zero, which rounded down
  // read "-1".
  if (Label* label = SpeedLabel.Get())
    label->SetText(FlightManager::Instance->IsCrashed ? "0" : std::to_string(static_cast<int>(CurLerpSpeed)));
}

}  // namespace tv
