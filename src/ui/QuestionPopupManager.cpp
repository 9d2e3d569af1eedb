#include "ui/QuestionPopupManager.h"

#include "platform/app/Application.h"
#include "platform/core/Log.h"
#include "platform/storage/Preferences.h"
#include "shell/GameManager.h"
#include "ui/OptionsButtonManager.h"

namespace tv {

void QuestionPopupManager::SetValues(const std::string& Title, const std::string& Message, QuestionTypes Question,
                                     const std::string& YesMessage, const std::string& NoMessage) {
  if (MessageContainer) MessageContainer->SetActive(true);
  TitleText = Title;
  BodyText = Message;
  YesText = YesMessage;
  NoText = NoMessage;
  ActiveQuestion = Question;
}

void QuestionPopupManager::OnYesClick() {
  if (MessageContainer) MessageContainer->SetActive(false);
  switch (ActiveQuestion) {
    case QuestionTypes::ResetProgressPT1:
      SetValues("Delete everything?!?", "If you're completely sure you want to reset your save, press yes to finish..",
                QuestionTypes::ResetProgressPT2, "Yes", "No");
      break;
    case QuestionTypes::ResetProgressPT2:
      // The quit hook would write every slot back from memory and undo the reset.
      if (GameManager::Instance) GameManager::Instance->ProgressResetPending = true;
      try {
        Preferences::Current().DeleteAll();
      } catch (const std::exception& e) { Log::Error(std::string("Deleting the saved data failed: ") + e.what()); }
      Application::Quit();
      break;
    case QuestionTypes::AskPoorPerformance:
      if (OptionsButtonManager::Instance)
        OptionsButtonManager::Instance->SetButton(OptionsButtonManager::ButtonAction::SetQualityLow, true, false);
      break;
    case QuestionTypes::FinalRateGame:
    case QuestionTypes::Invalid: break;
    default:
      Log::Warning("The answer to question " + std::to_string(static_cast<int>(ActiveQuestion)) +
                   " has no action in this build yet");
      break;
  }
}

void QuestionPopupManager::OnNoClick() {
  if (MessageContainer) MessageContainer->SetActive(false);
}

}  // namespace tv
