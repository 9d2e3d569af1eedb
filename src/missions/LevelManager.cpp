#include "missions/LevelManager.h"

#include <cmath>

#include "flight/FlightManager.h"
#include "missions/WaterReferences.h"
#include "persistence/SaveDataManager.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/loop/Engine.h"
#include "platform/physics/Collider.h"
#include "roster/PlaneManager.h"
#include "shell/GameManager.h"
#include "ui/MenuScreenManager.h"
#include "ui/MessagePopupHandler.h"
#include "ui/QuestionPopupManager.h"
#include "ui/SoundManager.h"

namespace tv {

namespace {
// The cockpit's alarms end with the flight, whichever way it ends.
void StopWarningSounds() {
  SoundManager* sound = SoundManager::Instance;
  if (!sound) return;
  using S = SoundManager::SoundList;
  for (S s : {S::PullUpWarn, S::FireAlarm, S::ClockAlarm, S::Alarm1, S::Alarm2, S::TerrainWarn}) sound->StopSound(s);
}
}  // namespace

void LevelManager::SetLevelState(PlayerLevelStates state) {
  ActiveLevelState = state;
  // Streaming yields to the flight while flying and runs freely otherwise.
  if (Engine* e = Engine::CurrentOrNull())
    e->BackgroundLoadingPriority =
        state == PlayerLevelStates::Ingame ? Engine::LoadingPriority::Low : Engine::LoadingPriority::Normal;
}

void LevelManager::LevelFailed(FailureReason reason, bool ShowScreen) {
  if (ActiveLevelState != PlayerLevelStates::Ingame) return;
  GameManager* gm = GameManager::Instance;
  if (ShowScreen && gm && gm->TopBarObject) gm->TopBarObject->SetActive(true);
  StopWarningSounds();
  if (FlightManager::Instance) FlightManager::Instance->IsControllable = false;
  LastFailureReason = reason;

  ++TotalFailsThisSession;
  SaveDataManager* sdm = SaveDataManager::Instance;
  LevelDataStore* record = (sdm && ValidLevel(ActiveLevelID) && ActiveLevelID < static_cast<int>(sdm->LevelInfo.size()))
                               ? &sdm->LevelInfo[static_cast<size_t>(ActiveLevelID)]
                               : nullptr;
  if (sdm) sdm->PlayerAnalytics.TotalFails += 1;
  if (record) record->TotalFails += 1;
  if (record && IsLevelBossLevel(ActiveLevelID) && record->TotalFails > 4 && QuestionPopupManager::Instance)
    QuestionPopupManager::Instance->SetValues("Skip this level?",
                                              "Having trouble completing this flight? Would you like to skip "
                                              "it?\n\n[c][FF3333](You won't earn stars or money "
                                              "for skipping levels, but you can retry them at any time!)[-][/c]",
                                              QuestionPopupManager::QuestionTypes::AskSkipLevel, "Skip Level",
                                              "Keep Playing");
  if (ShowScreen) {
    SetLevelState(PlayerLevelStates::Fail);
    bool training = ActiveLevelID == 0 && sdm && !sdm->PlaneInfo.empty() && !sdm->PlaneInfo[0].HasCompletedTraining;
    if (MenuScreenManager::Instance)
      MenuScreenManager::Instance->OpenScreen(
          training ? MenuScreenManager::ScreenNames::TrainingFail : MenuScreenManager::ScreenNames::Fail, false);
  }
  if (sdm) {
    sdm->SaveSingle(SaveDataTypes::SavedData_Analytics);
    sdm->SaveSingle(SaveDataTypes::SavedData_Level);
  }
  UpdateLevelList();
}

void LevelManager::LevelComplete() {
  // Once per flight: a second arrival (or the timer) after the end changes nothing.
  if (ActiveLevelState != PlayerLevelStates::Ingame) return;
  GameManager* gm = GameManager::Instance;
  if (gm && gm->TopBarObject) gm->TopBarObject->SetActive(true);
  SaveDataManager* sdm = SaveDataManager::Instance;
  if (sdm) {
    sdm->PlayerAnalytics.TotalCompleted += 1;
    sdm->SaveSingle(SaveDataTypes::SavedData_Analytics);
  }
  StopWarningSounds();
  if (FlightManager::Instance) FlightManager::Instance->IsControllable = false;
  Log::Info("Level " + std::to_string(ActiveLevelID) + " complete");

  if (ActiveLevelID <= 0) {
    if (MessagePopupHandler::Instance)
      MessagePopupHandler::Instance->SetValues("教程完成!", "你成功的完成了教程!\n祝你好运!", "点击继续!", false);
    const int plane = PlaneManager::Instance ? PlaneManager::Instance->CurrentPlane : -1;
    if (sdm && plane >= 0 && plane < static_cast<int>(sdm->PlaneInfo.size())) {
      sdm->PlaneInfo[static_cast<size_t>(plane)].HasCompletedTraining = true;
      sdm->SaveSingle(SaveDataTypes::SavedData_Plane);
    }
    SetLevelState(PlayerLevelStates::Win);
    return;
  }
  SetLevelState(PlayerLevelStates::Win);
  if (MenuScreenManager::Instance) MenuScreenManager::Instance->OpenScreen(MenuScreenManager::ScreenNames::Pass, false);
  if (sdm && ValidLevel(ActiveLevelID) && ActiveLevelID < static_cast<int>(sdm->LevelInfo.size())) {
    sdm->LevelInfo[static_cast<size_t>(ActiveLevelID)].HasCompleted = true;
    sdm->SaveSingle(SaveDataTypes::SavedData_Level);
  }
  UpdateLevelList();
}

void LevelManager::RetryLevel() {
  FlightManager* fm = FlightManager::Instance;
  PlaneManager* planes = PlaneManager::Instance;
  const int plane = planes ? planes->CurrentPlane : -1;
  if (!fm || !fm->CurrentFlightHandler()) {
    Log::Warning("Retry asked for with no aircraft in flight");
    return;
  }
  planes->SelectPlane(plane, true);
  // As a mission's loading leaves it: the sea carries a seaplane and lets any other aircraft in.
  SetWaterTriggerMode(!fm->CurrentIsSeaPlane());
  if (MenuScreenManager::Instance)
    MenuScreenManager::Instance->OpenScreen(MenuScreenManager::ScreenNames::Ingame, true);
  fm->StartLevel();
  if (SaveDataManager* sdm = SaveDataManager::Instance) {
    sdm->PlayerAnalytics.LastUsedPlaneID = plane;
    sdm->SaveSingle(SaveDataTypes::SavedData_Analytics);
  }
}

void LevelManager::SetWaterTriggerMode(bool IsTrigger) {
  GameObject* map = MenuScreenManager::Instance ? MenuScreenManager::Instance->MainMap.Get() : nullptr;
  WaterReferences* water = map ? map->GetComponent<WaterReferences>() : nullptr;
  if (!water) return;
  for (auto& c : water->WaterColliders)
    if (Collider* collider = c.Get()) collider->SetIsTrigger(IsTrigger);
}

int LevelManager::GetTotalPages() const {
  return LevelsPerPage > 0 ? static_cast<int>(Levels.size()) / LevelsPerPage : 0;
}

namespace {
// Where a level sits on its page, 1 .. perPage (0 for the tutorial and for no pages at all).
int SlotOnPage(int id, int perPage) { return id <= 0 || perPage <= 0 ? 0 : (id - 1) % perPage + 1; }
}  // namespace

bool LevelManager::IsFirstLevelOfScreen(int id) const { return SlotOnPage(id, LevelsPerPage) == 1; }

bool LevelManager::IsLevelBossLevel(int id) const { return SlotOnPage(id, LevelsPerPage) == 3; }

bool LevelManager::IsLevelFreeFlight(int id) const { return SlotOnPage(id, LevelsPerPage) == 4; }

bool LevelManager::IsLevelCompleted(int id) const {
  if (DebugUnlockAllLevels) return true;
  SaveDataManager* sdm = SaveDataManager::Instance;
  if (sdm && id >= 0 && id < static_cast<int>(sdm->LevelInfo.size()))
    return sdm->LevelInfo[static_cast<size_t>(id)].HasCompleted;
  Log::Info(std::to_string(id) + " does not exist in the LevelInfo!");
  return false;
}

bool LevelManager::IsPageLocked(int page) const {
  if (page <= 0) return false;
  if (page >= GetTotalPages() - 1) return true;  // the last page never opens
  return !IsLevelCompleted((page - 1) * LevelsPerPage + 3);
}

bool LevelManager::IsLevelLocked(int id) const {
  if (DebugUnlockAllLevels) return false;
  if (IsPageLocked(PageOf(id))) return true;
  if (IsLevelBossLevel(id)) return false;
  if (IsLevelFreeFlight(id)) {
    int stars = GameManager::Instance ? GameManager::Instance->TotalStarsEarned : 0;
    return stars < GetStarsRequiredToUnlock(id);
  }
  if (IsFirstLevelOfScreen(id)) return false;
  return !IsLevelCompleted(id - 1);
}

int LevelManager::TotalScreensUnlocked() const {
  int n = 0;
  for (int i = 1; i < static_cast<int>(Levels.size()); ++i)
    if (IsLevelBossLevel(i) && IsLevelCompleted(i)) ++n;
  return n;
}

int LevelManager::GetStarsRequiredToUnlock(int id) const {
  return ValidLevel(id) ? Levels[static_cast<size_t>(id)].FreeFlightReqStars : 0;
}
std::string LevelManager::GetLevelName(int id) const {
  return ValidLevel(id) ? Levels[static_cast<size_t>(id)].LevelName : std::string();
}
std::string LevelManager::GetSpriteName(int id) const {
  return ValidLevel(id) ? Levels[static_cast<size_t>(id)].Icon : std::string();
}
int LevelManager::GetRewardPerStar(int id) const {
  return ValidLevel(id) ? Levels[static_cast<size_t>(id)].RewardPerStar : 0;
}

float LevelManager::GetTotalTimeInAllFreeFlights() const {
  float t = 0;
  SaveDataManager* sdm = SaveDataManager::Instance;
  if (!sdm) return 0;
  for (size_t i = 0; i < sdm->LevelInfo.size(); ++i)
    if (IsLevelFreeFlight(static_cast<int>(i))) t += sdm->LevelInfo[i].TotalTimePlayed;
  return t;
}

bool LevelManager::HasEnteredAnyFreeFlight() const {
  SaveDataManager* sdm = SaveDataManager::Instance;
  if (!sdm) return false;
  for (size_t i = 0; i < sdm->LevelInfo.size(); ++i)
    if (IsLevelFreeFlight(static_cast<int>(i)) && sdm->LevelInfo[i].TotalAttempts > 0) return true;
  return false;
}

void LevelManager::CalculateLevelPageInfo(int P, LevelSelectionPageHandler& handler) {
  std::string name = P < static_cast<int>(PageNames.size()) ? PageNames[static_cast<size_t>(P)] : "Unknown";
  int stars = 0, money = 0, attempts = 0;
  float seconds = 0;
  SaveDataManager* sdm = SaveDataManager::Instance;
  handler.Icons.clear();
  for (int i = 1; i <= LevelsPerPage; ++i) {
    int id = i + P * LevelsPerPage;
    const LevelDataStore* rec =
        (sdm && id < static_cast<int>(sdm->LevelInfo.size())) ? &sdm->LevelInfo[static_cast<size_t>(id)] : nullptr;
    if (rec) {
      stars += rec->StarsUnlocked;
      seconds += rec->TotalTimePlayed;
      money += rec->TotalMoneyEarned;
      attempts += rec->TotalAttempts;
    }
    if (!ValidLevel(id)) continue;
    const LevelData& d = Levels[static_cast<size_t>(id)];
    LevelSelectionPageHandler::Icon icon;
    icon.LevelID = id;
    icon.Sprite = d.Icon;
    icon.Text = d.LevelName;
    if (DebugLevelSelectShowStats && rec)
      icon.Text = "Completed: " + Format::Bool(rec->HasCompleted) + "\n" +
                  "Attempts: " + std::to_string(rec->TotalAttempts) + "\n" +
                  "Money Earned: " + std::to_string(rec->TotalMoneyEarned) + "\n" +
                  "Time Played: " + Format::Float(rec->TotalTimePlayed);
    icon.Stars = rec ? rec->StarsUnlocked : 0;
    icon.RequiredStars = d.FreeFlightReqStars;
    icon.BaseReward = d.BaseReward;
    icon.Locked = IsLevelLocked(id);
    icon.FreeFlight = IsLevelFreeFlight(id);
    icon.TimePlayed = rec ? rec->TotalTimePlayed : 0;
    icon.Boss = IsLevelBossLevel(id);
    icon.NewLevel = !rec || rec->TotalAttempts <= 0;
    handler.Icons.push_back(icon);
  }
  int minutes = static_cast<int>(std::floor(seconds / 60.0f));
  handler.SetValues(P, name, IsPageLocked(P), 3 * LevelsPerPage - 3, stars, minutes / 60, minutes % 60, money,
                    attempts);
}

void LevelManager::GenerateLevelList() {
  GeneratedPageHandlers.clear();
  Transform* parent = LevelSelectContainer ? &LevelSelectContainer->GetTransform() : nullptr;
  for (int p = 0; p < GetTotalPages(); ++p) {
    GameObject* page = LevelSelectPageTemplate ? GetScene().Instantiate(LevelSelectPageTemplate, parent)
                                               : GetScene().CreateObject("LevelPage " + std::to_string(p), parent);
    auto* handler = page->GetComponent<LevelSelectionPageHandler>();
    if (!handler) handler = page->AddComponent<LevelSelectionPageHandler>();
    GeneratedPageHandlers.emplace_back(handler);
    CalculateLevelPageInfo(p, *handler);
  }
  LevelSelectGenerated = true;
}

void LevelManager::UpdateLevelList() {
  for (size_t p = 0; p < GeneratedPageHandlers.size(); ++p)
    if (auto* h = GeneratedPageHandlers[p].Get()) CalculateLevelPageInfo(static_cast<int>(p), *h);
}

void LevelManager::OnEnterLevelSelection() {
  HasLoadPageBeenSet = false;
  WantedLoadPageFromMemory =
      SaveDataManager::Instance ? SaveDataManager::Instance->PlayerSettings.LevelSelectPageID : 0;
  if (DebugUnlockAllLevels && MessagePopupHandler::Instance)
    MessagePopupHandler::Instance->SetValues("Debug mode!", "All levels are unlocked in this build for testing!",
                                             "Tap to continue!", false);
}

void LevelSelectionPageHandler::SetValues(int InPageID, const std::string& Name, bool Locked, int Available, int Earned,
                                          int InHours, int InMinutes, int InMoney, int InAttempts) {
  PageID = InPageID;
  PageName = Name;
  IsLocked = Locked;
  StarsAvailable = Available;
  StarsEarned = Earned;
  Hours = InHours;
  Minutes = InMinutes;
  Money = InMoney;
  Attempts = InAttempts;
}

}  // namespace tv
