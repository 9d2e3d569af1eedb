// Fuzz target for push notifications as a sender's bytes reach the game: read strictly, or
// refused with a reason; never a crash, never a value that is neither a text nor a number.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "content/data/NotificationPayload.h"
#include "platform/core/Log.h"

namespace {
void CheckMap(const tv::NotificationData& map, int depth) {
  if (depth > 1 && map.StackedNotifications && !map.StackedNotifications->empty()) std::abort();
  if (map.StackedNotifications)
    for (const tv::NotificationData& inner : *map.StackedNotifications) CheckMap(inner, depth + 1);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = [] {
    tv::Log::SetEcho(false);
    return true;
  }();
  (void)quiet;
  const tv::LoadResult<tv::NotificationPayload> r =
      tv::ParseNotification(std::string_view(reinterpret_cast<const char*>(data), size));
  if (r.Ok() == !r.Error.empty()) std::abort();
  // A stack folds one level: what a stack inside a stack holds is never read.
  if (r.Ok() && r.Value.Data) CheckMap(*r.Value.Data, 0);
  return 0;
}
