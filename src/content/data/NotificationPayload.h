#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "content/data/LoadResult.h"
#include "shell/NotificationData.h"

namespace tv {

// A push notification as the desktop delivers it: {"message": "...", "data": {...}} where each
// value of the data is a text or a whole number, and "stacked_notifications" a list of such
// maps. Anything else is refused whole, so a sender's typing slip never half-applies.
struct NotificationPayload {
  std::string Message;
  std::optional<NotificationData> Data;
};

inline constexpr size_t kMaxNotificationBytes = 64 * 1024;

// The error is the reason alone ("data.reward must be a text or a whole number").
LoadResult<NotificationPayload> ParseNotification(std::string_view text);

}  // namespace tv
