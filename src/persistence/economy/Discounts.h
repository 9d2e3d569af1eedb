#pragma once
#include <cstdint>

namespace tv {

struct PlaneDataStore;

// Aircraft discounts: the price rule and when a stored discount still counts.
namespace Discounts {
// A percentage from a damaged record can neither raise a price nor make it negative.
int ClampedPercentage(int percentage);
// price - (price x percentage / 100), the percentage divided as a float, rounded half to even.
int DiscountedPrice(int price, int percentage);
// A session-only discount lasts the run that granted it; any other until its end time.
bool IsActive(const PlaneDataStore& record, int64_t now);
// Ends the discount: all three fields return to "none".
void End(PlaneDataStore& record);
}  // namespace Discounts

}  // namespace tv
