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

}  // namespace tv
