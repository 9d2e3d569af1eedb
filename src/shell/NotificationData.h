#pragma once
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tv {

// The extra data of a push notification: its pairs with each value in text form, in the order
// read. A map that carries "stacked_notifications" folds several notifications into one; only
// that list is processed then.
struct NotificationData {
  std::vector<std::pair<std::string, std::string>> Pairs;
  std::optional<std::vector<NotificationData>> StackedNotifications;
};

// What one notification did: actions that took effect, and known actions that were ignored
// (bad values, a reward that added nothing).
struct NotificationResult {
  int Applied = 0;
  int Ignored = 0;
};

}  // namespace tv
