#pragma once
#include <cstdint>

namespace tv {

// One aircraft's ownership and discount, indexed by aircraft ID. Field order is the stored order.
struct PlaneDataStore {
  bool IsOwned = false;
  bool HasCompletedTraining = false;
  bool DiscountThisSessionOnly = false;
  int64_t DiscountEndTimestamp = 0;  // whole seconds since 1970-01-01 00:00:00 UTC
  int DiscountPercentage = 0;        // 0 = no discount

  PlaneDataStore() = default;
  explicit PlaneDataStore(bool OwnedState) : IsOwned(OwnedState) {}

  bool operator==(const PlaneDataStore&) const = default;
};

}  // namespace tv
