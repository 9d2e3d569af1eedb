/*
 * Shows a yes/no question and carries out its action on Yes. SetValues fills the labels and
 * records the question in ActiveQuestion; OnYesClick hides the popup and switches on that value,
 * while No only hides it. Resetting the progress and replaying the tutorial take two rounds: the
 * first Yes asks the PT2 question through SetValues, and the second one acts. The managers that do
 * the work are looked up when the answer comes.
 */
#include "ui/QuestionPopupManager.h"

#include "host/ADManager.h"
#include "missions/LevelManager.h"
#include "persistence/SaveDataManager.h"
#include "platform/app/Application.h"
#include "platform/core/Log.h"
#include "platform/widgets/Label.h"
#include "roster/PlaneManager.h"
#include "shell/GameManager.h"
#include "ui/MenuScreenManager.h"
#include "ui/OptionsButtonManager.h"
#include "world/MapChunkManager.h"

namespace tv {

void QuestionPopupManager::SetValues(const std::string& Title, const std::string& Message, QuestionTypes Question,
                                     const std::string& YesMessage, const std::string& NoMessage) {
  // Requested for each question shown, so a two-step question asks for it twice.
  ADManager::ShowAD(ADManager::ADName::YesNoPopAD);
  if (MessageContainer) MessageContainer->SetActive(true);
  TitleText = Title;
  BodyText = Message;
  YesText = YesMessage;
  NoText = NoMessage;
  if (Label* l = MessageTitleLabel.Get()) l->SetText(TitleText);
  if (Label* l = MessageBodyLabel.Get()) l->SetText(BodyText);
  if (Label* l = YesLabel.Get()) l->SetText(YesText);
  if (Label* l = NoLabel.Get()) l->SetText(NoText);
  ActiveQuestion = Question;
}

void QuestionPopupManager::OnYesClick() {
  // Hidden before the switch, because a first-step answer shows the popup again through SetValues;
  // hiding it afterwards would close the second question.
  if (MessageContainer) MessageContainer->SetActive(false);
  switch (ActiveQuestion) {
    case QuestionTypes::ResetProgressPT1:
      SetValues("Delete everything?!?", "If you're completely sure you want to reset your save, press yes to finish..",
                QuestionTypes::ResetProgressPT2, "Yes", "No");
      break;
    case QuestionTypes::ResetProgressPT2: ResetProgress(); break;
    case QuestionTypes::PurchasePlane: PurchaseSelectedPlane(); break;
    case QuestionTypes::ReplayTutorialPT1:
      SetValues("确认重播教程?", "您确定要重播教程吗?\n\n[c][FF0000]当前级别的进度将丢失![-][/c]",
                QuestionTypes::ReplayTutorialPT2, "是", "否");
      break;
    case QuestionTypes::ReplayTutorialPT2: ReplayTraining(); break;
    case QuestionTypes::QuitLevel: QuitLevelAnswer(); break;
    case QuestionTypes::AskSkipLevel:
      if (LevelManager::Instance) LevelManager::Instance->SkipLevel(LevelManager::Instance->ActiveLevelID);
      break;
    case QuestionTypes::AskPoorPerformance:
      // Going through SetButton rather than straight to GameManager keeps the options button in
      // step with the new quality and saves the settings.
      if (OptionsButtonManager::Instance)
        OptionsButtonManager::Instance->SetButton(OptionsButtonManager::ButtonAction::SetQualityLow, true, false);
      break;
    case QuestionTypes::DownloadHDMap:
      if (MapChunkManager::Instance) MapChunkManager::Instance->ConfirmDownloadHDMap();
      break;
    case QuestionTypes::RemoveHDMap:
      if (MapChunkManager::Instance) MapChunkManager::Instance->ConfirmRemoveHDMap();
      break;
    // Yes to either of these only closes the popup.
    case QuestionTypes::FinalRateGame:
    case QuestionTypes::Invalid: break;
    // Reached only by a value without a case above, such as a question type added later.
    default:
      Log::Warning("The answer to question " + std::to_string(static_cast<int>(ActiveQuestion)) +
                   " has no action in this build yet");
      break;
  }
}

void QuestionPopupManager::ResetProgress() {
  SaveDataManager* sdm = SaveDataManager::Instance;
  if (!sdm) {
    Log::Error("Resetting the progress needs the save store; nothing was deleted");
    return;
  }
  try {
    sdm->DeleteSaveData();
  } catch (const std::exception& e) {
    // The store kept the old saves (one transaction): the game goes on with them.
    Log::Error(std::string("Deleting the saved data failed: ") + e.what());
    // Returning here also skips StopSaving, so later progress can still be saved.
    return;
  }
  // Quitting saves every slot from memory; nothing may be written over the wiped store.
  sdm->StopSaving();
  Application::Quit();
}

void QuestionPopupManager::PurchaseSelectedPlane() {
  PlaneManager* planes = PlaneManager::Instance;
  TV_ERR_FAIL_COND_MSG(!planes, "QuestionPopupManager: no PlaneManager to buy the selected aircraft from");
  // Read once, so that the check and the purchase concern the same aircraft.
  const int id = planes->SelectedPlaneID;
  if (planes->CanPurchasePlane(id, true)) planes->PurchasePlane(id);
}

void QuestionPopupManager::QuitLevelAnswer() {
  LevelManager* lm = LevelManager::Instance;
  MenuScreenManager* screens = MenuScreenManager::Instance;
  SaveDataManager* sdm = SaveDataManager::Instance;
  // Training counts as done only if the first aircraft entry says so; without a store or any
  // entries the player goes to the intro.
  const bool trained = sdm && !sdm->PlaneInfo.empty() && sdm->PlaneInfo[0].HasCompletedTraining;
  // (An untrained pilot leaving a free flight sees the ring progress first, once the ring hunt
  // is in.)
  if (lm) lm->QuitLevel();
  if (screens)
    screens->OpenScreen(trained ? MenuScreenManager::ScreenNames::LevelSelect : MenuScreenManager::ScreenNames::Intro,
                        true);
}

void QuestionPopupManager::ReplayTraining() {
  PlaneManager* planes = PlaneManager::Instance;
  SaveDataManager* sdm = SaveDataManager::Instance;
  // Read before QuitLevel below, since a flight that has been put away may leave no current
  // aircraft. The same number then selects the aircraft and prepares the mission.
  int plane = planes ? planes->CurrentPlane : -1;
  // Asked from a result screen the flight is already put away: the aircraft flown last.
  if (plane < 0 && sdm) plane = sdm->PlayerAnalytics.LastUsedPlaneID;
  LevelManager* lm = LevelManager::Instance;
  if (lm) lm->QuitLevel();
  if (planes) planes->SelectPlane(plane, false);
  if (lm) lm->PrepareTrainingMission(plane);
}

void QuestionPopupManager::OnNoClick() {
  // ActiveQuestion stays as it was; the next SetValues overwrites it.
  if (MessageContainer) MessageContainer->SetActive(false);
}

}  // namespace tv
