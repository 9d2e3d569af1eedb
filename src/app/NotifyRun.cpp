/*
 * Parses the message before touching the data directory, so a malformed one exits with 2 and is
 * neither delivered nor queued. Success is printed to stdout and failures to stderr.
 */
#include "app/NotifyRun.h"

#include <cstdio>

#include "app/AppOptions.h"
#include "content/data/NotificationPayload.h"
#include "platform/app/NotifyChannel.h"
#include "platform/storage/Preferences.h"

namespace tv {

int RunNotify(const AppOptions& options) {
  const LoadResult<NotificationPayload> payload = ParseNotification(options.NotifyMessage);
  if (!payload.Ok()) {
    std::string reason = payload.Error;
    // The prefix is 16 characters long; it is cut because the line printed next already says
    // "invalid JSON".
    if (reason.starts_with("not valid JSON: ")) reason.erase(0, 16);
    std::fprintf(stderr, "notify: invalid JSON: %s\n", reason.c_str());
    return 2;
  }
  const std::filesystem::path dataDir = options.DataDir.empty() ? DefaultDataDirectory() : options.DataDir;
  const NotifyChannel::Delivery d = NotifyChannel::Deliver(dataDir, options.NotifyMessage);
  switch (d.Result) {
    case NotifyChannel::Delivery::Kind::Delivered: std::printf("notify: delivered\n"); return 0;
    case NotifyChannel::Delivery::Kind::Queued: std::printf("notify: queued %s\n", d.QueuedFile.c_str()); return 0;
    // Leaves the switch for the shared failure exit below.
    case NotifyChannel::Delivery::Kind::Failed: break;
  }
  std::fprintf(stderr, "notify: not delivered: %s\n", d.Error.c_str());
  return 1;
}

}  // namespace tv
