#pragma once
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

namespace tv {

class ParticleSystem;

// The water bombers' tank and spray: spraying drains it, skimming water with a seaplane fills it.
class WaterSprayerManager : public Component {
 public:
  // The spray of one water-bombing aircraft.
  struct WaterParticleData {
    Ref<ParticleSystem> WaterSprayParticles;
    int PlaneID = -1;
  };

  static inline WaterSprayerManager* Instance = nullptr;
  bool IsSpraying = false;
  float WaterLevel = 1;
  bool HasLoggedOutOfWater = false;
  // Tank fraction used per second of spraying; also the refill constant.
  float WaterDrainSpeed = 0.05f;
  std::vector<WaterParticleData> WaterData;
  float TimeSinceLastCollectMessage = 0;

  void OnCreate() override;
  void OnDestroy() override;
  void OnFrame() override;

  void SetWaterSpray(bool DoSpraying);
  // Amount is the seaplane's wheel slots touching water times the frame time.
  void CollectWater(float Amount);
  int GetWaterIDByPlane(int PlaneID) const;
};

}  // namespace tv
