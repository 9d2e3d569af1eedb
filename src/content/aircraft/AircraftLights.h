#pragma once
#include "platform/render/LensFlare.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

namespace tv {

// An aircraft's navigation lights: red on the left wing tip, green on the right, white at the
// tail (steady), and the red beacon on its back that flashes.
class AircraftLights : public Component {
 public:
  static constexpr float FlashPeriod = 1.1f;  // seconds between beacon flashes
  static constexpr float FlashLength = 0.14f;
  static constexpr float BeaconBrightness = 1.6f;

  Ref<LensFlare> Beacon;
  // The beacon at `seconds` of game time: lit for the first part of each period.
  static bool BeaconLit(double seconds);

  void OnActivate() override { refreshFlares_ = true; }
  void OnFrame() override;

 private:
  // The flare batches list only lamps that were active when they looked: once the aircraft is
  // out of the hangar, they look again.
  bool refreshFlares_ = false;
};

}  // namespace tv
