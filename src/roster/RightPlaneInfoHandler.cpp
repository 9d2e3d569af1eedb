#include "roster/RightPlaneInfoHandler.h"

namespace tv {

void RightPlaneInfoHandler::SetValues(const std::string& Title, int Seats, bool Owned, bool Trained, bool ForSale,
                                      bool RewardOnly, const std::string& ShortLockMessage, float Speed,
                                      float Handling, float Weight, float Fuel, const std::string& LongLockMessage,
                                      int Price, bool) {
  CacheValues(Title, Seats, Owned, Trained, ForSale, RewardOnly, ShortLockMessage, Speed, Handling, Weight, Fuel,
              LongLockMessage, Price);
  ++TimesSet;
}

void RightPlaneInfoHandler::CacheValues(const std::string& Title, int Seats, bool Owned, bool Trained, bool ForSale,
                                        bool RewardOnly, const std::string& ShortLockMessage, float Speed,
                                        float Handling, float Weight, float Fuel, const std::string& LongLockMessage,
                                        int Price) {
  CachedPlaneTitle = Title;
  CachedTotalSeats = Seats;
  CachedIsOwned = Owned;
  CachedHasCompletedTraining = Trained;
  CachedIsForSale = ForSale;
  CachedIsRewardOnly = RewardOnly;
  CachedShortLockMessage = ShortLockMessage;
  CachedSpeedValue = Speed;
  CachedHandlingValue = Handling;
  CachedWeightValue = Weight;
  CachedFuelValue = Fuel;
  CachedLongLockMessage = LongLockMessage;
  CachedPrice = Price;
}

}  // namespace tv
