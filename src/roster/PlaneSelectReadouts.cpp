/*
 * Fills three labels: the current aircraft's name, the saved play statistics and the break force
 * multiplier. Each component uses the label on its own object unless one was already assigned. The
 * first two write their text on activation, while the multiplier changes only when UpdateDisplay
 * is called.
 */
#include "roster/PlaneSelectReadouts.h"

#include <cmath>

#include "flight/FlightManager.h"
#include "persistence/SaveDataManager.h"
#include "platform/core/Format.h"
#include "platform/scene/GameObject.h"
#include "platform/widgets/Label.h"
#include "roster/PlaneManager.h"

namespace tv {

std::string DisplaySelectedPlane::TextFor(int id) {
  static const char* const kNames[] = {
      "[FFC928]塞斯纳 172 天鹰 A型", "[FFC928]波音 747-400 A型", "[FFC928]C 100飞机",      "[FFC928]飞行巴士 A380 A型",
      "[FFC928]波音 747-400 B型",    "[FFC928]波音 737-500",     "[FFC928]B-2 隐形轰炸机", "[FFC928]火焰骑士415"};
  // The bound must match the table's length. Ids outside 0 to 11 give an empty text, which
  // OnActivate takes as a sign to leave the label unchanged.
  if (id >= 0 && id < 8) return kNames[id];
  if (id >= 8 && id <= 11) return "[FFC928]塞斯纳 172 天鹰";
  return "";
}

void DisplaySelectedPlane::OnCreate() {
  if (!SelfLabel) SelfLabel = GetGameObject().GetComponent<Label>();
}

void DisplaySelectedPlane::OnActivate() {
  const std::string text = TextFor(PlaneManager::Instance ? PlaneManager::Instance->CurrentPlane : -1);
  if (Label* l = SelfLabel.Get(); l && !text.empty()) l->SetText(text);
}

std::string DisplayPlayerStats::StatsText(double T, int completed, int fails, int unlocked) {
  // Rounds down, so unfinished units are dropped. T is in seconds: 100000 gives 1 day, 3 hours
  // (27.8 modulo 24) and 46 minutes (1666.7 modulo 60).
  auto whole = [](double v) { return std::to_string(static_cast<long long>(std::floor(v))); };
  return "[4BAC4E]游戏时间:[-] " + whole(T / 60 / 60 / 24) + "天 " + whole(std::fmod(T / 60 / 60, 24)) + "小时 " +
         whole(std::fmod(T / 60, 60)) + "分钟\n" + "[4BAC4E]任务完成:[-] " + std::to_string(completed) + "\n" +
         "[4BAC4E]任务失败:[-] " + std::to_string(fails) + "\n" + "[4BAC4E]解锁飞机:[-] " + std::to_string(unlocked) +
         "\n";
}

void DisplayPlayerStats::OnCreate() {
  if (!SelfLabel) SelfLabel = GetGameObject().GetComponent<Label>();
}

void DisplayPlayerStats::OnActivate() {
  const SaveDataManager* sdm = SaveDataManager::Instance;
  Label* l = SelfLabel.Get();
  if (!sdm || !l) return;
  const auto& a = sdm->PlayerAnalytics;
  l->SetText(StatsText(a.TotalPlayTime, a.TotalCompleted, a.TotalFails, a.TotalPlanesUnlocked));
}

void DisplayStrengthMultiplier::OnCreate() {
  Instance = this;
  if (!SelfLabel) SelfLabel = GetGameObject().GetComponent<Label>();
}

void DisplayStrengthMultiplier::UpdateDisplay() {
  Label* l = SelfLabel.Get();
  // With no flight manager the label keeps its last text.
  if (!l || !FlightManager::Instance) return;
  l->SetText("X" + Format::Float(FlightManager::Instance->BreakForceMultiplier));
}

}  // namespace tv
