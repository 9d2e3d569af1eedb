/*
 * Fills the briefing screen and the small panels around it. On activation the active level is
 * looked up, Compose turns it and a few random draws into finished strings, and those go to the
 * labels while the departure hour goes to the sky. Compose touches no scene object, so the same
 * level, flags and random sequence give the same briefing. The panel switcher and the loading
 * label work separately from it.
 */
#include "missions/BriefScreenManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "missions/LevelManager.h"
#include "persistence/SaveDataManager.h"
#include "platform/core/Format.h"
#include "platform/core/Random.h"
#include "platform/widgets/Label.h"
#include "roster/PlaneManager.h"
#include "world/SkyboxManager.h"

namespace tv {

namespace {
using TimeOfDay = LevelEnums::TimeOfDay;

// Pads but never cuts: 7 gives "07" and 123 stays "123".
std::string TwoDigits(int v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d", v);
  return buf;
}

// Free flight ignores the level's own time of day. Night lies on both sides of midnight, so one
// extra draw first picks the early or the late part with about equal chance. A time that matches
// no case draws from the whole day.
int DepartureHour(const LevelData& level, bool freeFlight, Random& random) {
  if (freeFlight) return random.Range(0, 24);
  switch (level.DepartureTime) {
    case TimeOfDay::Morning: return random.Range(6, 12);
    case TimeOfDay::Midday: return random.Range(12, 14);
    case TimeOfDay::Afternoon: return random.Range(14, 16);
    case TimeOfDay::Dusk: return random.Range(16, 20);
    case TimeOfDay::Night: return random.Value() <= 0.5f ? random.Range(0, 6) : random.Range(21, 24);
  }
  return random.Range(0, 24);
}

// The saved last aircraft seats two or fewer (a guard: a saved ID the roster lacks seats no one).
bool LastAircraftHasFewSeats() {
  const SaveDataManager* sdm = SaveDataManager::Instance;
  const PlaneManager* planes = PlaneManager::Instance;
  if (!sdm || !planes) return false;
  const PlaneInternalData* p = planes->GetPlaneData(sdm->PlayerAnalytics.LastUsedPlaneID);
  return p && p->Seats <= 2;
}
}  // namespace

// Free flight shows "random" whatever the level says, and an index outside 0 to 6 gives "unknown"
// instead of reading past the table.
const char* BriefScreenManager::WeatherName(int w, bool IsFreeFlight) {
  if (IsFreeFlight) return "随机";
  static const char* const kNames[] = {"晴天", "无云", "云彩", "微阵雨", "中雨", "大雨", "强雷暴"};
  return w >= 0 && w < 7 ? kNames[w] : "未知";
}

BriefScreenManager::Briefing BriefScreenManager::Compose(const LevelData& L, bool freeFlight, bool fewSeats,
                                                         Random& random) {
  Briefing b;
  b.Title = "飞行简报 - [FFA400]" + Format::ToLower(L.LevelName) + "[-]";
  // The [444444] opened here colours all three lines and is closed by the last [-] after the
  // arrival time, so the pieces must stay together.
  b.Warning = std::string("[444444]天气: [FFA400]") + WeatherName(static_cast<int>(L.Weather), freeFlight) + "[-]\n";
  const int m = random.Range(0, 60);
  const int h = DepartureHour(L, freeFlight, random);
  // The sky takes hours with a fraction: 22:45 becomes 22.75.
  b.WantedTime = static_cast<float>(h) + static_cast<float>(m) / 60.0f;
  b.Warning += "出发时间: [4CAF50]" + TwoDigits(h) + ":" + TwoDigits(m) + "[-]\n";
  const float u = random.Range(0.5f, 5.0f);
  // Flight time in whole minutes, held between 0 and 960 (16 hours). A FuelValue of 0.25 with u =
  // 2.5 gives 240 + 150 = 390.
  const int F = static_cast<int>(std::nearbyint(std::clamp(L.FuelValue * 960.0f + u * 60.0f, 0.0f, 960.0f)));
  // S adds the minutes alone, and its overflow carries into the hours. Leaving at 22:45 with F =
  // 390, S is 30 + 45 = 75, the hour is (6 + 22 + 1) % 24 = 5 and the arrival reads 05:15.
  const int S = F % 60 + m;
  b.Warning += "预计到达时间: [FFA400]" + TwoDigits((F / 60 + h + S / 60) % 24) + ":" + TwoDigits(S % 60) + "[-][-]";
  b.CoinsPerStar = "[459F49]$[-]: :" + std::to_string(L.BaseReward) +
                   " + [459F49]$[-]: :" + std::to_string(L.RewardPerStar) + " 每个 :星星:";
  // A level without an override text shows its normal message in small aircraft too.
  const std::string& text =
      fewSeats && !L.BriefMessageNoPassengerOverride.empty() ? L.BriefMessageNoPassengerOverride : L.BriefMessage;
  b.Message = "[333333]" + Format::ToLower(text) + "[-]";
  return b;
}

void BriefScreenManager::OnActivate() {
  const LevelManager* lm = LevelManager::Instance;
  // Without a valid active level the labels keep their text and the sky is not touched.
  if (!lm || lm->ActiveLevelID < 0 || lm->ActiveLevelID >= static_cast<int>(lm->Levels.size())) return;
  const LevelData& level = lm->Levels[static_cast<size_t>(lm->ActiveLevelID)];
  const Briefing b =
      Compose(level, lm->IsLevelFreeFlight(lm->ActiveLevelID), LastAircraftHasFewSeats(), Random::Shared());
  if (SkyboxManager::Instance) SkyboxManager::Instance->SetWantedTime(b.WantedTime);
  if (Label* l = LevelTitleLabel.Get()) l->SetText(b.Title);
  if (Label* l = WarningSectionLabel.Get()) l->SetText(b.Warning);
  if (Label* l = CoinsPerStarLabel.Get()) l->SetText(b.CoinsPerStar);
  if (Label* l = BriefMessageLabel.Get()) l->SetText(b.Message);
}

void BriefObjectiveManager::SwitchToHelpObjective() {
  // The old panel goes off before the new one comes on, so the two are not active together; either
  // may be unset.
  if (MissionObjective) MissionObjective->SetActive(false);
  if (HelpObjective) HelpObjective->SetActive(true);
}

void BriefObjectiveManager::SwitchToMissionObjective() {
  if (HelpObjective) HelpObjective->SetActive(false);
  if (MissionObjective) MissionObjective->SetActive(true);
}

void BriefObjectiveSwitchHandler::OnClick() {
  BriefObjectiveManager* m = BriefObjectiveManager::Instance;
  if (!m) return;
  if (CurrentButton == ButtonTypes::HelpButton)
    m->SwitchToHelpObjective();
  else
    m->SwitchToMissionObjective();
}

void DisplayEnteringLabel::OnCreate() {
  // A label assigned beforehand wins over the one on this object.
  if (!SelfLabel) SelfLabel = GetGameObject().GetComponent<Label>();
}

void DisplayEnteringLabel::OnActivate() {
  const LevelManager* lm = LevelManager::Instance;
  Label* l = SelfLabel.Get();
  if (lm && l) l->SetText("[4BAC4E]进入中[-] " + lm->GetLevelName(lm->ActiveLevelID));
}

}  // namespace tv
