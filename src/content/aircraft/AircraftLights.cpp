/*
 * Drives the beacon from game time each frame, after telling the scene's flare batches once to
 * look again following an activation.
 */
#include "content/aircraft/AircraftLights.h"

#include <cmath>

#include "platform/loop/Time.h"
#include "platform/render/FlareBatch.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

namespace tv {

// At 2.3 s the remainder is 0.1, so the beacon is lit.
bool AircraftLights::BeaconLit(double seconds) { return std::fmod(seconds, FlashPeriod) < FlashLength; }

void AircraftLights::OnFrame() {
  if (refreshFlares_) {
    refreshFlares_ = false;
    for (FlareBatch* batch : GetGameObject().GetScene().FindComponents<FlareBatch>()) batch->Refresh();
  }
  if (LensFlare* beacon = Beacon.Get()) beacon->Brightness = BeaconLit(Time::GameTime()) ? BeaconBrightness : 0.0f;
}

}  // namespace tv
