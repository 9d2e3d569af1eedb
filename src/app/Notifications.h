#pragma once
#include <filesystem>
#include <string>

#include "platform/app/NotificationService.h"

namespace tv {

class Engine;
struct RunReport;

// The game's side of push notifications: a message is read strictly (NotificationPayload),
// waits until start-up has finished, and applies through GameManager::HandleNotification. One
// in which nothing known took effect (a discount out of range, a reward of 0) is rejected.
NotificationService::Outcome ApplyNotification(const std::string& message, std::string& why);

// Listens for the game on `dataDir` (tervalis notify, the inbox).
void AddNotificationService(Engine& engine, const std::filesystem::path& dataDir);

// Applies what arrived before the run ends, then the report's notifications_applied,
// notifications_rejected and discounts (aircraft=percent/expiry, or none).
void ReportNotifications(RunReport& report, Engine& engine);

}  // namespace tv
