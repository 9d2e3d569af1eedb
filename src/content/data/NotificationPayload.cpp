/*
 * Reads a push notification into a message and an optional data map. ParseNotification limits the
 * size, then lets the shared ReadContent run Read, which hands the data to ReadMap; that calls
 * itself once more for the maps of a stack. The first fault refuses the whole notification.
 */
#include "content/data/NotificationPayload.h"

#include "content/data/ContentReader.h"

namespace tv {

namespace {
using json = nlohmann::json;

constexpr std::string_view kStack = "stacked_notifications";

// The value's text form: texts as they are, whole numbers in decimal.
std::string ValueText(const json& value, const std::string& path) {
  if (value.is_string()) return value.get<std::string>();
  // Covers signed and unsigned integers, so 50 becomes "50". Fractions, booleans, null and nested
  // values reach the error.
  if (value.is_number_integer()) return value.dump();
  throw ContentError(path + " must be a text or a whole number");
}

// The keys are free, so no ContentReader is used and no key is unknown. They iterate in sorted
// order, which is also the order of Pairs, not the sender's.
NotificationData ReadMap(const json& object, const std::string& path, bool inStack) {
  if (!object.is_object()) throw ContentError(path + " must be an object");
  NotificationData map;
  for (const auto& [key, value] : object.items()) {
    const std::string field = path + "." + key;
    if (key != kStack) {
      map.Pairs.emplace_back(key, ValueText(value, field));
      continue;
    }
    if (!value.is_array()) throw ContentError(field + " must be a list of objects");
    // Set before the entries are read, so an empty list, or an ignored inner stack, is still told
    // apart from no stack at all.
    map.StackedNotifications.emplace();
    // A stack inside a stack is kept only to be ignored: one level folds.
    if (inStack) continue;
    for (size_t i = 0; i < value.size(); ++i)
      map.StackedNotifications->push_back(ReadMap(value[i], field + "[" + std::to_string(i) + "]", true));
  }
  return map;
}

NotificationPayload Read(const json& root) {
  if (!root.is_object()) throw ContentError("the notification must be an object");
  ContentReader r(root, "");
  NotificationPayload payload;
  if (r.Has("message")) payload.Message = r.Text("message", true);
  if (r.Has("data")) payload.Data = ReadMap(r.Any("data"), "data", false);
  r.Finish();
  return payload;
}
}  // namespace

LoadResult<NotificationPayload> ParseNotification(std::string_view text) {
  // Tested before parsing, so an overlong text costs no parse; exactly 65536 bytes still pass.
  if (text.size() > kMaxNotificationBytes) {
    LoadResult<NotificationPayload> refused;
    refused.Error = "longer than " + std::to_string(kMaxNotificationBytes) + " bytes";
    return refused;
  }
  constexpr std::string_view kName = "notification";
  LoadResult<NotificationPayload> result = ReadContent<NotificationPayload>(text, std::string(kName), Read);
  // The reader names the file first; a notification has none.
  if (!result.Ok() && result.Error.starts_with(std::string(kName) + ": ")) result.Error.erase(0, kName.size() + 2);
  return result;
}

}  // namespace tv
