#include "ui/MenuButtonHandler.h"

#include "flight/AccelerometerManager.h"
#include "flight/ButtonStateHandler.h"
#include "flight/FlightHandler.h"
#include "flight/FlightManager.h"
#include "missions/LevelManager.h"
#include "persistence/SaveDataManager.h"
#include "persistence/economy/CoinsManager.h"
#include "persistence/economy/RewardNotifyManager.h"
#include "platform/app/Application.h"
#include "platform/core/Log.h"
#include "roster/PlaneManager.h"
#include "shell/GameManager.h"
#include "tutorial/TutorialManager.h"
#include "ui/FeedbackPopupHandler.h"
#include "ui/MenuScreenManager.h"
#include "ui/MessagePopupHandler.h"
#include "ui/QuestionPopupManager.h"
#include "ui/SoundManager.h"
#include "views/CameraFollow.h"

namespace tv {

using BA = MenuButtonHandler::ButtonAction;

void MenuButtonHandler::OnClick() {
  if (RequireClickAction) RunAction(true);
}

namespace {
// The special of an aircraft whose special is held rather than switched.
bool HeldSpecial() {
  const FlightManager* fm = FlightManager::Instance;
  const FlightHandler* fh = fm ? fm->CurrentFlightHandler() : nullptr;
  return fh && !fh->SpecialIsToggle;
}
}  // namespace

void MenuButtonHandler::OnPress(bool IsDown) {
  // A held special needs the release too, whatever the button was authored with.
  const bool again = SendAgainOnRelease || (CurrentButtonAction == BA::ToggleSpecial && HeldSpecial());
  if (!RequireClickAction && (IsDown || again)) RunAction(IsDown);
}

void MenuButtonHandler::ClearSaveData() {
  if (GameManager::Instance) GameManager::Instance->HideInvalidSaveScreen();
  SaveDataManager* sdm = SaveDataManager::Instance;
  if (!sdm) return;
  try {
    sdm->DeleteSaveData();
  } catch (const std::exception& e) {
    Log::Error(std::string("Clearing the saved data failed: ") + e.what());
    return;
  }
  // The defaults own no aircraft: the starter is granted again, as at start-up.
  if (PlaneManager::Instance) PlaneManager::Instance->Init();
  if (GameManager::Instance) {
    GameManager::Instance->UpdateDiscountPercentages();
    GameManager::Instance->CalculateLoadedStars();
  }
  if (CoinsManager::Instance) CoinsManager::Instance->OnCoinValueChanged(true);
  if (LevelManager::Instance) LevelManager::Instance->UpdateLevelList();
}

void MenuButtonHandler::RunAction(bool IsDown) {
  SoundManager* sound = SoundManager::Instance;
  int value = static_cast<int>(CurrentButtonAction);
  if (value < 0 || value > 56 || CurrentButtonAction == BA::ScreenLockOverlay) {
    if (sound) sound->PlaySound(SoundManager::SoundList::MenuButtonDeny, 1, 1, false);
    return;
  }
  MessagePopupHandler* popup = MessagePopupHandler::Instance;
  QuestionPopupManager* question = QuestionPopupManager::Instance;
  MenuScreenManager* screens = MenuScreenManager::Instance;
  GameManager* gm = GameManager::Instance;
  FlightManager* fm = FlightManager::Instance;
  switch (CurrentButtonAction) {
    case BA::EngineToggle:
      if (fm) fm->ToggleEngine(false);
      break;
    case BA::LandingGearToggle:
      if (fm) fm->SetLandingGearState(!fm->IsLandingGearDown, true);
      break;
    case BA::ReverseToggle:
      if (fm) fm->SetDrivingGearState(!fm->IsDrivingGearForward);
      break;
    case BA::RetryLevel:
      // (The advert shown before a retry belongs to the host bridge, which this build has not.)
      if (LevelManager* lm = LevelManager::Instance) {
        lm->TotalFailsThisSession += 1;
        lm->RetryLevel();
      }
      break;
    case BA::ResetAndFreezePlane:
      if (LevelManager::Instance) LevelManager::Instance->RetryLevel();
      break;
    case BA::QuitLevelToMenu:
      if (question)
        question->SetValues("返回主页?", "退出关卡返回主页?\n\n[c][FF3333](所有进度都会丢失!)[-][/c]",
                            QuestionPopupManager::QuestionTypes::QuitLevel, "是", "否");
      break;
    case BA::CompleteReturnToMenu:
      // (A free flight shows its ring progress first, once the ring hunt is in.)
      if (LevelManager* lm = LevelManager::Instance) {
        lm->QuitLevel();
        lm->SetLevelState(LevelManager::PlayerLevelStates::Menu);
      }
      if (screens) screens->OpenScreen(MenuScreenManager::ScreenNames::LevelSelect, true);
      break;
    case BA::ResumeGame:
      if (screens) screens->CloseScreen(MenuScreenManager::ScreenNames::PauseScreen);
      if (gm) gm->TogglePause(false);
      if (AccelerometerManager::Instance) AccelerometerManager::Instance->SetCalibrationAngle();
      break;
    case BA::NextCamera:
      if (CameraFollow::Instance) CameraFollow::Instance->NextCamera();
      break;
    case BA::ToggleDoubleSpeed:
      if (fm) fm->ToggleDoubleSpeed();
      break;
    case BA::ToggleSpecial:
      if (FlightHandler* fh = fm ? fm->CurrentFlightHandler() : nullptr) {
        if (SendAgainOnRelease || !fh->SpecialIsToggle)
          fh->ToggleSpecial(IsDown);
        else
          fh->ToggleSpecial();
      }
      ButtonStateHandler::UpdateAll(GetScene());
      break;
    case BA::IntroMoreGames:
      if (gm) Application::OpenURL(gm->MoreGamesURL);
      break;
    case BA::CloseRewardsNotify:
      if (RewardNotifyManager::Instance) RewardNotifyManager::Instance->Close();
      break;
    case BA::CloseMessagePopup:
      if (popup) popup->Close();
      break;
    case BA::QuestionPopupYes:
      if (question) question->OnYesClick();
      break;
    case BA::QuestionPopupNo:
      if (question) question->OnNoClick();
      break;
    case BA::Options:
      if (screens) screens->OpenScreen(MenuScreenManager::ScreenNames::Options, false);
      break;
    case BA::BackscreenYes: Application::Quit(); break;
    case BA::BackscreenNo:
      if (screens) screens->CloseScreen(MenuScreenManager::ScreenNames::Backscreen);
      if (gm && screens) gm->TogglePause(screens->StoredPauseState);
      break;
    case BA::StarsTotalClicked:
      if (popup)
        popup->SetValues("获得的星星总数!", "完成关卡以获得星星.\n\n更好的飞行赢得更多的星星!", "点击继续!", false);
      break;
    case BA::ClearSaveData: ClearSaveData(); break;
    case BA::ShowScreenLock: break;
    case BA::SetButtonControls:
    case BA::SetTiltControls:
      if (gm)
        gm->SetControlMethod(CurrentButtonAction == BA::SetButtonControls ? ControlModes::Buttons
                                                                          : ControlModes::Accelerometer);
      if (screens) screens->CloseScreen(MenuScreenManager::ScreenNames::ControlSelection);
      // The first flight's lessons waited for this choice.
      if (TutorialManager::Instance) TutorialManager::Instance->SetTutorialsPaused(false);
      break;
    case BA::GiveFeedback:
      if (FeedbackPopupHandler::Instance) FeedbackPopupHandler::Instance->ShowFeedbackPopup(false);
      break;
    case BA::CloseFeedbackPopup:
      if (FeedbackPopupHandler::Instance) FeedbackPopupHandler::Instance->Close();
      break;
    case BA::ExplainCashPerStar:
      if (popup)
        popup->SetValues("每颗星星赚取的现金!", "完成此页面的任务将奖励每获得一位新星的现金!", "点击继续!", false);
      break;
    case BA::LowerPlaneStrengthMultiplier:
      if (fm) {
        float v = fm->BreakForceMultiplier - 0.5f;
        fm->BreakForceMultiplier = v <= 0.5f ? 0.5f : v;
      }
      break;
    case BA::RaisePlaneStrengthMultiplier:
      if (fm) {
        float v = fm->BreakForceMultiplier + 0.5f;
        fm->BreakForceMultiplier = v >= 100.0f ? 100.0f : v;
      }
      break;
    default: Log::Warning("Button action " + std::to_string(value) + " is not available in this build yet"); break;
  }
  if (sound) sound->PlaySound(SoundManager::SoundList::MenuButtonClick, 1, 1, false);
}

}  // namespace tv
