/*
 * Computes discounted prices and tests or clears the discount held in an aircraft's record.
 */
#include "persistence/economy/Discounts.h"

#include <algorithm>

#include "persistence/PlaneDataStore.h"
#include "platform/core/Mathf.h"

namespace tv::Discounts {

int ClampedPercentage(int percentage) { return std::clamp(percentage, 0, 100); }

int DiscountedPrice(int price, int percentage) {
  const float share = static_cast<float>(ClampedPercentage(percentage)) / 100.0f;
  // At 25 percent, 999 loses 249.75, rounded to 250, and costs 749.
  return price - Mathf::RoundToInt(static_cast<double>(price) * share);
}

bool IsActive(const PlaneDataStore& record, int64_t now) {
  if (record.DiscountPercentage <= 0) return false;
  // An end time of 100 still counts at 99 but not at 100.
  return record.DiscountThisSessionOnly || record.DiscountEndTimestamp - now >= 1;
}

void End(PlaneDataStore& record) {
  record.DiscountPercentage = 0;
  record.DiscountEndTimestamp = 0;
  record.DiscountThisSessionOnly = false;
}

}  // namespace tv::Discounts
