#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "flight/config/PlaneConfig.h"

namespace tv {

// One roster entry: what the plane select screen shows, what buying it takes, and its tuning.
// The stage model and its recorded pose are scene objects and live with the roster manager.
struct PlaneInternalData {
  enum class CockpitReferences { Beluga = 0, Airbus = 1, Cessna = 2, Default = 3, SeaPlane = 4 };

  std::string PlaneName;
  std::string PlaneShortName;
  std::string IconSpriteName;
  // Rating bars, 0..1.
  float Speed = 0;
  float Handling = 0;
  float Weight = 0;
  float Fuel = 0;
  float ZoomDistance = 0;
  // Two or fewer picks the briefing's no-passenger text.
  int Seats = 0;
  int Price = 0;
  // Completed boss levels needed before it is for sale; also the page name shown in the lock text.
  int MinRequiredLevel = 0;
  int TotalEngines = 1;
  bool IsSeaPlane = false;
  bool IsUnlockedViaRewardOnly = false;
  bool HasLandingGear = false;
  std::string UnlockViaRewardLockMessage;
  std::string ShortRewardLockMessage;
  PlaneConfig PlaneSettings;
  CockpitReferences CockpitRef = CockpitReferences::Default;
  // PlaneSelectModel and the flyable rig are added with the aircraft's scene objects.

  static std::string_view CockpitName(CockpitReferences ref);
  static std::optional<CockpitReferences> CockpitFromName(std::string_view name);
};

}  // namespace tv
