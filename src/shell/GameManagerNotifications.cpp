/*
 * Turns the key and value pairs of a push notification into coins or an aircraft discount.
 * HandleNotification walks the pairs and passes each to NotificationActions, which picks
 * GiveReward or GiveDiscount by key. Both check the text before they change save data, log the
 * values they refuse, and show a notice when a RewardNotifyManager exists. The effects are added
 * up by Count, so one bad pair does not stop the others.
 */
#include <charconv>
#include <cstdint>
#include <string_view>
#include <vector>

#include "persistence/SaveDataManager.h"
#include "persistence/economy/CoinsManager.h"
#include "persistence/economy/RewardNotifyManager.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "roster/PlaneManager.h"
#include "shell/GameManager.h"

namespace tv {

namespace {
using Effect = GameManager::NotificationEffect;
using RewardType = RewardNotifyManager::RewardType;

// A decimal integer that is the whole text (an optional sign, digits, 32 bits); 0 otherwise, as
// a value that does not parse counts as 0.
int ParseDecimal(std::string_view text) {
  // from_chars takes a minus sign but no plus, so a leading plus is dropped here.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Trailing text fails just as overflow does: "25" gives 25, while "25x" and "3000000000" both
  // give 0.
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return 0;
  return value;
}

// Cuts at each colon and keeps empty parts: "20:3:48" gives three parts, "20:" gives two with the
// last one empty, and an empty text gives one empty part. The parts point into the caller's text,
// which must outlive them.
std::vector<std::string_view> SplitColons(std::string_view text) {
  std::vector<std::string_view> parts;
  for (size_t start = 0;;) {
    const size_t colon = text.find(':', start);
    parts.push_back(text.substr(start, colon == std::string_view::npos ? std::string_view::npos : colon - start));
    if (colon == std::string_view::npos) return parts;
    start = colon + 1;
  }
}

// The sender's text as a log line may show it: quoted, short, control characters escaped.
std::string Shown(std::string_view value) {
  // Counts bytes of the input; an escaped byte takes four characters, so the result can be longer
  // than this.
  constexpr size_t kMax = 48;
  std::string out = "\"";
  for (size_t i = 0; i < value.size() && i < kMax; ++i) {
    // Unsigned, so that bytes from 0x80 up do not turn negative and pass for control characters.
    const auto c = static_cast<unsigned char>(value[i]);
    if (c < 0x20 || c == 0x7F || c == '"' || c == '\\') {
      static const char kHex[] = "0123456789ABCDEF";
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  // Dots after the closing quote mark a text that was cut.
  return out + (value.size() > kMax ? "\"..." : "\"");
}

// Logs the refusal and hands back Ignored, so a caller can refuse in a single return.
Effect Ignore(std::string_view key, std::string_view value, std::string_view why) {
  Log::Warning("Push notification: " + std::string(key) + " " + Shown(value) + " ignored: " + std::string(why));
  return Effect::Ignored;
}

Effect GiveReward(const std::string& value) {
  SaveDataManager* sdm = SaveDataManager::Instance;
  CoinsManager* coins = CoinsManager::Instance;
  TV_ERR_FAIL_COND_V_MSG(!sdm || !coins, Effect::Ignored, "GameManager: no CoinsManager for a push reward");
  const int amount = ParseDecimal(value);
  if (amount <= 0) return Ignore("reward", value, "not a positive whole number of coins");
  // Kept to tell afterwards whether GiveCoins changed the balance.
  const int before = sdm->CoinInfo;
  coins->GiveCoins(amount);
  // The notice promises coins, so it shows only when the balance really grew.
  if (sdm->CoinInfo == before) return Ignore("reward", value, "the balance cannot hold it");
  if (RewardNotifyManager* notice = RewardNotifyManager::Instance)
    notice->SetValues(RewardType::Coins,
                      "[459F49]$[-] [FFCA28]" + std::to_string(amount) + "[-]\nhas been added to your total coins!", "",
                      "");
  return Effect::Applied;
}

std::string DiscountDescription(int percent, const std::string& planeName, int hours, bool sessionOnly) {
  std::string text = "-" + std::to_string(percent) + "% off the\n[FFCA28]" + Format::ToLower(planeName) + "[-]\n\n";
  return text + (sessionOnly ? std::string("[FFCA28]this session only![-]")
                             : "for the next\n[FFCA28]" + std::to_string(hours) + " hours![-]");
}

Effect GiveDiscount(const std::string& value, int64_t now) {
  SaveDataManager* sdm = SaveDataManager::Instance;
  PlaneManager* planes = PlaneManager::Instance;
  TV_ERR_FAIL_COND_V_MSG(!sdm || !planes, Effect::Ignored, "GameManager: no PlaneManager for a push discount");
  const std::vector<std::string_view> parts = SplitColons(value);
  // "20:3:48" means 20 percent off aircraft 3 for 48 hours; parts after the third are not read.
  if (parts.size() < 3) return Ignore("discount", value, "wants percent:aircraft:hours");
  const int percent = ParseDecimal(parts[0]);
  const int id = ParseDecimal(parts[1]);
  const int hours = ParseDecimal(parts[2]);
  if (percent < 1 || percent > 100) return Ignore("discount", value, "the percentage is not from 1 to 100");
  // The id indexes both Planes and PlaneInfo below, so it must fit both as well as TotalPlanes.
  // The checks all come before the record is touched, so a refused value changes nothing.
  if (id < 0 || id >= planes->TotalPlanes || id >= static_cast<int>(planes->Planes.size()) ||
      id >= static_cast<int>(sdm->PlaneInfo.size()))
    return Ignore("discount", value, "no such aircraft");
  PlaneDataStore& record = sdm->PlaneInfo[static_cast<size_t>(id)];
  // A negative duration is as short as none; the end in 64 bits, so no duration wraps into the past.
  const bool sessionOnly = hours < 1;
  record.DiscountThisSessionOnly = sessionOnly;
  // For 48 hours the end lies 172800 seconds after now; a session-only discount stores 0 instead.
  record.DiscountEndTimestamp = sessionOnly ? 0 : now + static_cast<int64_t>(hours) * 3600;
  const PlaneInternalData& plane = planes->Planes[static_cast<size_t>(id)];
  if (RewardNotifyManager* notice = RewardNotifyManager::Instance)
    notice->SetValues(RewardType::Discount, DiscountDescription(percent, plane.PlaneName, hours, sessionOnly),
                      plane.IconSpriteName, "-" + std::to_string(percent) + "%");
  record.DiscountPercentage = percent;
  // Saved only after all the discount fields are set, so the stored record holds them together.
  sdm->SaveSingle(SaveDataTypes::SavedData_Plane);
  planes->UpdatePlaneList();
  return Effect::Applied;
}

// An unknown key adds to neither total.
void Count(NotificationResult& result, Effect effect) {
  if (effect == Effect::Applied) ++result.Applied;
  if (effect == Effect::Ignored) ++result.Ignored;
}
}  // namespace

NotificationResult GameManager::HandleNotification(const std::string& /*Message*/,
                                                   const NotificationData* AdditionalData, bool /*AppRunning*/) {
  NotificationResult result;
  if (!AdditionalData) return result;
  auto process = [&](const NotificationData& map) {
    for (const auto& [key, value] : map.Pairs) Count(result, NotificationActions(key, value));
    // Stacks fold one level only.
    if (map.StackedNotifications && &map != AdditionalData) {
      Log::Warning("Push notification: a stack inside a stack ignored");
      ++result.Ignored;
    }
  };
  // With a stack present, the outer map's own pairs are skipped.
  if (AdditionalData->StackedNotifications)
    for (const NotificationData& map : *AdditionalData->StackedNotifications) process(map);
  else
    process(*AdditionalData);
  return result;
}

GameManager::NotificationEffect GameManager::NotificationActions(const std::string& Key, const std::string& Value) {
  // Keys match in any letter case; the value is passed on as it came.
  const std::string key = Format::ToLower(Key);
  if (key == "reward") return GiveReward(Value);
  if (key == "discount") return GiveDiscount(Value, SecondsSinceEpoch());
  return NotificationEffect::UnknownKey;
}

}  // namespace tv
