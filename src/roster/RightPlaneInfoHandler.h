#pragma once
#include <string>

#include "platform/scene/Component.h"

namespace tv {

// The plane select screen's information panel. It keeps the values of the last selection; the
// panel's widgets and its slide come with the plane select screen.
class RightPlaneInfoHandler : public Component {
 public:
  std::string CachedPlaneTitle, CachedShortLockMessage, CachedLongLockMessage;
  float CachedSpeedValue = 0, CachedHandlingValue = 0, CachedWeightValue = 0, CachedFuelValue = 0;
  int CachedTotalSeats = 0, CachedPrice = 0;
  bool CachedIsOwned = false, CachedHasCompletedTraining = false, CachedIsForSale = false, CachedIsRewardOnly = false;
  // How many selections the panel has been given (the screen slides once per selection).
  int TimesSet = 0;

  // One selection's contents, in the order the roster hands them over.
  struct PlaneInfo {
    std::string Title;
    int Seats = 0;
    bool Owned = false, Trained = false, ForSale = false, RewardOnly = false;
    std::string ShortLockMessage;
    float Speed = 0, Handling = 0, Weight = 0, Fuel = 0;
    std::string LongLockMessage;
    int Price = 0;
  };
  void SetValues(const PlaneInfo& Values, bool AlreadySlidOut);
  void CacheValues(const PlaneInfo& Values);
};

}  // namespace tv
