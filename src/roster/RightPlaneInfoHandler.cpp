#include "roster/RightPlaneInfoHandler.h"

namespace tv {

void RightPlaneInfoHandler::SetValues(const PlaneInfo& Values, bool) {
  CacheValues(Values);
  ++TimesSet;
}

void RightPlaneInfoHandler::CacheValues(const PlaneInfo& v) {
  CachedPlaneTitle = v.Title;
  CachedTotalSeats = v.Seats;
  CachedIsOwned = v.Owned;
  CachedHasCompletedTraining = v.Trained;
  CachedIsForSale = v.ForSale;
  CachedIsRewardOnly = v.RewardOnly;
  CachedShortLockMessage = v.ShortLockMessage;
  CachedSpeedValue = v.Speed;
  CachedHandlingValue = v.Handling;
  CachedWeightValue = v.Weight;
  CachedFuelValue = v.Fuel;
  CachedLongLockMessage = v.LongLockMessage;
  CachedPrice = v.Price;
}

}  // namespace tv
