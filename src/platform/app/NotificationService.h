#pragma once
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/loop/Engine.h"

namespace tv {

// The desktop's push-notification service for the game running on one data folder. Messages
// come through the folder's socket (NotifyChannel; read on a worker thread, bounded in size and
// time) and from DIR/inbox/ (looked at when the service starts and every second). In the event
// phase of each frame they are handed to the handler on the main thread in arrival order; one
// the handler is not ready for waits, with everything after it. An inbox file is deleted once
// applied and moved to inbox/rejected/ when refused, so nothing a sender wrote is lost unseen.
class NotificationService : public EngineSystem {
 public:
  enum class Outcome { Applied, Rejected, Later };
  // `why` explains a rejection in the log.
  using Handler = std::function<Outcome(const std::string& message, std::string& why)>;

  NotificationService(std::filesystem::path dataDir, Handler handler);
  ~NotificationService() override;
  NotificationService(const NotificationService&) = delete;
  NotificationService& operator=(const NotificationService&) = delete;

  // The socket is open (otherwise only the inbox delivers; logged once).
  bool Listening() const;
  int Applied() const;
  int Rejected() const;
  // Looks at the inbox now instead of within the next second.
  void ScanInbox();
  // Hands over everything that has arrived, as the next frame would (a run about to end).
  void Settle(Engine& engine) {
    ScanInbox();
    PollEvents(engine);
  }

  void PollEvents(Engine& engine) override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tv
