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

  void SetValues(const std::string& Title, int Seats, bool Owned, bool Trained, bool ForSale, bool RewardOnly,
                 const std::string& ShortLockMessage, float Speed, float Handling, float Weight, float Fuel,
                 const std::string& LongLockMessage, int Price, bool AlreadySlidOut);
  void CacheValues(const std::string& Title, int Seats, bool Owned, bool Trained, bool ForSale, bool RewardOnly,
                   const std::string& ShortLockMessage, float Speed, float Handling, float Weight, float Fuel,
                   const std::string& LongLockMessage, int Price);
};

}  // namespace tv
