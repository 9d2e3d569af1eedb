/*
 * Applies pushed messages to the game and reports what became of them. AddNotificationService
 * gives the service ApplyNotification as its handler, whose outcome says whether a message took
 * effect, was refused or must wait for start-up. ReportNotifications settles the service at the
 * end of a run, then writes its counts and the active discounts.
 */
#include "app/Notifications.h"

#include <ctime>

#include "app/GameRun.h"
#include "content/data/NotificationPayload.h"
#include "persistence/SaveDataManager.h"
#include "persistence/economy/Discounts.h"
#include "shell/GameManager.h"

namespace tv {

namespace {
std::string UtcTime(int64_t secondsSinceEpoch) {
  const std::time_t t = static_cast<std::time_t>(secondsSinceEpoch);
  std::tm tm{};
  // A time whose year cannot be represented is printed as plain seconds instead.
  if (!gmtime_r(&t, &tm)) return std::to_string(secondsSinceEpoch);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return text;
}

std::string DiscountsLine() {
  SaveDataManager* sdm = SaveDataManager::Instance;
  GameManager* gm = GameManager::Instance;
  if (!sdm || !gm) return "none";
  const int64_t now = gm->SecondsSinceEpoch();
  std::string line;
  for (size_t i = 0; i < sdm->PlaneInfo.size(); ++i) {
    const PlaneDataStore& p = sdm->PlaneInfo[i];
    if (!Discounts::IsActive(p, now)) continue;
    // The stored end counts from EpochStart, so the two are added to get a calendar time. The key
    // is the position in PlaneInfo, as in "2=.../session,5=.../session".
    const std::string until = p.DiscountThisSessionOnly ? "session" : UtcTime(gm->EpochStart + p.DiscountEndTimestamp);
    line += (line.empty() ? "" : ",") + std::to_string(i) + "=" + std::to_string(p.DiscountPercentage) + "%/" + until;
  }
  return line.empty() ? "none" : line;
}
}  // namespace

NotificationService::Outcome ApplyNotification(const std::string& message, std::string& why) {
  using Outcome = NotificationService::Outcome;
  GameManager* gm = GameManager::Instance;
  // Tested before parsing, so even a malformed message waits until start-up is over.
  if (!gm || !gm->HasFinishedStartupProcedure) return Outcome::Later;
  LoadResult<NotificationPayload> payload = ParseNotification(message);
  if (!payload.Ok()) {
    why = "invalid JSON: " + payload.Error;
    return Outcome::Rejected;
  }
  const NotificationData* data = payload.Value.Data ? &*payload.Value.Data : nullptr;
  const NotificationResult result = gm->HandleNotification(payload.Value.Message, data, true);
  // One applied part is enough for Applied, even if others were ignored; so is a message with
  // nothing applied and nothing ignored.
  if (result.Applied == 0 && result.Ignored > 0) {
    why = "nothing in it could be applied";
    return Outcome::Rejected;
  }
  return Outcome::Applied;
}

void AddNotificationService(Engine& engine, const std::filesystem::path& dataDir) {
  engine.AddSystem(std::make_unique<NotificationService>(dataDir, ApplyNotification));
}

void ReportNotifications(RunReport& report, Engine& engine) {
  auto& v = report.Values;
  if (NotificationService* service = engine.GetSystem<NotificationService>()) {
    // Must precede the reads below, or the counts and discounts would miss messages settled here.
    service->Settle(engine);
    v["notifications_applied"] = std::to_string(service->Applied());
    v["notifications_rejected"] = std::to_string(service->Rejected());
  }
  v["discounts"] = DiscountsLine();
}

}  // namespace tv
