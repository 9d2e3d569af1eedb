/*
 * Announces an aircraft and offers two ways on: start its training flight, or skip it and have the
 * aircraft recorded as trained. Opening the popup stores ShownPlaneID, but both buttons act on
 * PlaneManager's SelectedPlaneID, so the announced aircraft has to be the selected one when a
 * button is pressed. Both buttons hide the popup before anything else, so it closes even when
 * PlaneManager is missing.
 */
#include "roster/PlaneUnlockedPopupManager.h"

#include "missions/LevelManager.h"
#include "persistence/SaveDataManager.h"
#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Sprite.h"
#include "roster/PlaneManager.h"
#include "ui/MessagePopupHandler.h"
#include "ui/SoundManager.h"

namespace tv {

// An ID the roster cannot resolve leaves the popup and ShownPlaneID as they were; a missing
// PlaneManager takes the same path and logs the same warning.
void PlaneUnlockedPopupManager::SetValues(int PlaneID) {
  const PlaneInternalData* plane = PlaneManager::Instance ? PlaneManager::Instance->GetPlaneData(PlaneID) : nullptr;
  if (!plane) {
    Log::Warning("Unlock popup asked for aircraft " + std::to_string(PlaneID) + ", which is not in the roster");
    return;
  }
  ShownPlaneID = PlaneID;
  if (Container) Container->SetActive(true);
  if (SoundManager::Instance)
    SoundManager::Instance->PlaySound(SoundManager::SoundList::MenuPlaneUnlocked, 1, 1, false);
  if (NewPlaneLabel) NewPlaneLabel->SetText("你现在拥有 [c]" + plane->PlaneName + "![/c]");
  if (PlaneIcon) PlaneIcon->SetSpriteName(plane->IconSpriteName);
}

namespace {
void SaveLastUsed(int plane) {
  SaveDataManager* sdm = SaveDataManager::Instance;
  if (!sdm) return;
  sdm->PlayerAnalytics.LastUsedPlaneID = plane;
  sdm->SaveSingle(SaveDataTypes::SavedData_Analytics);
}
}  // namespace

void PlaneUnlockedPopupManager::ButtonClicked() {
  Hide();
  PlaneManager* planes = PlaneManager::Instance;
  TV_ERR_FAIL_COND_MSG(!planes, "PlaneUnlockedPopupManager: no PlaneManager for the training flight");
  const int plane = planes->SelectedPlaneID;
  if (LevelManager::Instance) LevelManager::Instance->PrepareTrainingMission(plane);
  SaveLastUsed(plane);
}

void PlaneUnlockedPopupManager::SkipClicked() {
  Hide();
  PlaneManager* planes = PlaneManager::Instance;
  TV_ERR_FAIL_COND_MSG(!planes, "PlaneUnlockedPopupManager: no PlaneManager for the skipped training");
  const int plane = planes->SelectedPlaneID;
  SaveLastUsed(plane);
  if (MessagePopupHandler::Instance)
    MessagePopupHandler::Instance->SetValues("跳过训练!", "您仍然可以随时点击此飞机的训练任务 '?' 驾驶舱内的按钮!",
                                             "点击继续!", false);
  SaveDataManager* sdm = SaveDataManager::Instance;
  // Checked against the save's own list, not the roster: with 5 records, IDs 0 to 4 pass and -1 is
  // refused.
  if (sdm && plane >= 0 && plane < static_cast<int>(sdm->PlaneInfo.size())) {
    sdm->PlaneInfo[static_cast<size_t>(plane)].HasCompletedTraining = true;
    sdm->SaveSingle(SaveDataTypes::SavedData_Plane);
  }
  // Runs after the flag is set, so a refresh that reads PlaneInfo finds the aircraft trained.
  planes->UpdatePlaneList();
  planes->SelectPlane(plane, true);
}

void PlaneUnlockedPopupManager::Hide() {
  if (Container) Container->SetActive(false);
}

}  // namespace tv
