#include "content/aircraft/AircraftLights.h"

#include <cmath>

#include "platform/loop/Time.h"

namespace tv {

bool AircraftLights::BeaconLit(double seconds) { return std::fmod(seconds, FlashPeriod) < FlashLength; }

void AircraftLights::OnFrame() {
  if (LensFlare* beacon = Beacon.Get()) beacon->Brightness = BeaconLit(Time::GameTime()) ? BeaconBrightness : 0.0f;
}

}  // namespace tv
