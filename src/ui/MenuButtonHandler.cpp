#include "ui/MenuButtonHandler.h"

#include "flight/AccelerometerManager.h"
#include "flight/ButtonStateHandler.h"
#include "flight/FlightHandler.h"
#include "flight/FlightManager.h"
#include "missions/LevelManager.h"
#include "missions/RingPopupHandler.h"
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
#include "views/MinimapManager.h"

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

namespace {

// The cockpit: switches, camera, speed, special, part strength; false for an action of another group.
bool RunFlightAction(MenuButtonHandler& self, bool IsDown) {
  FlightManager* fm = FlightManager::Instance;
  switch (self.CurrentButtonAction) {
    case BA::EngineToggle:
      if (fm) fm->ToggleEngine(false);
      return true;
    case BA::LandingGearToggle:
      if (fm) fm->SetLandingGearState(!fm->IsLandingGearDown, true);
      return true;
    case BA::ReverseToggle:
      if (fm) fm->SetDrivingGearState(!fm->IsDrivingGearForward);
      return true;
    case BA::NextCamera:
      if (CameraFollow::Instance) CameraFollow::Instance->NextCameraAngle();
      return true;
    case BA::MinimapZoomIn:
      if (MinimapManager::Instance) MinimapManager::Instance->ZoomIn(2);
      return true;
    case BA::MinimapZoomOut:
      if (MinimapManager::Instance) MinimapManager::Instance->ZoomOut(2);
      return true;
    case BA::ToggleDoubleSpeed:
      if (fm) fm->ToggleDoubleSpeed();
      return true;
    case BA::ToggleSpecial:
      if (FlightHandler* fh = fm ? fm->CurrentFlightHandler() : nullptr) {
        if (self.SendAgainOnRelease || !fh->SpecialIsToggle)
          fh->ToggleSpecial(IsDown);
        else
          fh->ToggleSpecial();
      }
      ButtonStateHandler::UpdateAll(self.GetScene());
      return true;
    case BA::LowerPlaneStrengthMultiplier:
      if (fm) {
        float v = fm->BreakForceMultiplier - 0.5f;
        fm->BreakForceMultiplier = v <= 0.5f ? 0.5f : v;
      }
      return true;
    case BA::RaisePlaneStrengthMultiplier:
      if (fm) {
        float v = fm->BreakForceMultiplier + 0.5f;
        fm->BreakForceMultiplier = v >= 100.0f ? 100.0f : v;
      }
      return true;
    default: return false;
  }
}

// A mission in progress: retry, respawn, quit, resume; false for an action of another group.
bool RunMissionAction(MenuButtonHandler& self) {
  QuestionPopupManager* question = QuestionPopupManager::Instance;
  MenuScreenManager* screens = MenuScreenManager::Instance;
  GameManager* gm = GameManager::Instance;
  switch (self.CurrentButtonAction) {
    case BA::RetryLevel:
      // (The advert shown before a retry belongs to the host bridge, which this build has not.)
      if (LevelManager* lm = LevelManager::Instance) {
        lm->TotalFailsThisSession += 1;
        lm->RetryLevel();
      }
      return true;
    case BA::ResetAndFreezePlane:
      if (LevelManager::Instance) LevelManager::Instance->RetryLevel();
      return true;
    case BA::QuitLevelToMenu:
      if (question)
        question->SetValues("返回主页?", "退出关卡返回主页?\n\n[c][FF3333](所有进度都会丢失!)[-][/c]",
                            QuestionPopupManager::QuestionTypes::QuitLevel, "是", "否");
      return true;
    case BA::CompleteReturnToMenu:
      // (A free flight shows its ring progress first, once the ring hunt is in.)
      if (LevelManager* lm = LevelManager::Instance) {
        lm->QuitLevel();
        lm->SetLevelState(LevelManager::PlayerLevelStates::Menu);
      }
      if (screens) screens->OpenScreen(MenuScreenManager::ScreenNames::LevelSelect, true);
      return true;
    case BA::ResumeGame:
      if (screens) screens->CloseScreen(MenuScreenManager::ScreenNames::PauseScreen);
      if (gm) gm->TogglePause(false);
      if (AccelerometerManager::Instance) AccelerometerManager::Instance->SetCalibrationAngle();
      return true;
    default: return false;
  }
}

// The popups and notices; false for an action of another group.
bool RunPopupAction(MenuButtonHandler& self) {
  MessagePopupHandler* popup = MessagePopupHandler::Instance;
  QuestionPopupManager* question = QuestionPopupManager::Instance;
  switch (self.CurrentButtonAction) {
    case BA::CloseRewardsNotify:
      if (RewardNotifyManager::Instance) RewardNotifyManager::Instance->Close();
      return true;
    case BA::CloseMessagePopup:
      if (popup) popup->Close();
      return true;
    case BA::CloseRingPopup:
      if (RingPopupHandler::Instance) RingPopupHandler::Instance->Close();
      return true;
    case BA::QuestionPopupYes:
      if (question) question->OnYesClick();
      return true;
    case BA::QuestionPopupNo:
      if (question) question->OnNoClick();
      return true;
    case BA::StarsTotalClicked:
      if (popup)
        popup->SetValues("获得的星星总数!", "完成关卡以获得星星.\n\n更好的飞行赢得更多的星星!", "点击继续!", false);
      return true;
    case BA::GiveFeedback:
      if (FeedbackPopupHandler::Instance) FeedbackPopupHandler::Instance->ShowFeedbackPopup(false);
      return true;
    case BA::CloseFeedbackPopup:
      if (FeedbackPopupHandler::Instance) FeedbackPopupHandler::Instance->Close();
      return true;
    case BA::ExplainCashPerStar:
      if (popup)
        popup->SetValues("每颗星星赚取的现金!", "完成此页面的任务将奖励每获得一位新星的现金!", "点击继续!", false);
      return true;
    default: return false;
  }
}

// The menus: intro, options, exit question, controls, saved data; false for an action of another group.
bool RunMenuAction(MenuButtonHandler& self) {
  MenuScreenManager* screens = MenuScreenManager::Instance;
  GameManager* gm = GameManager::Instance;
  switch (self.CurrentButtonAction) {
    case BA::IntroMoreGames:
      if (gm) Application::OpenURL(gm->MoreGamesURL);
      return true;
    case BA::Options:
      if (screens) screens->OpenScreen(MenuScreenManager::ScreenNames::Options, false);
      return true;
    case BA::BackscreenYes: Application::Quit(); return true;
    case BA::BackscreenNo:
      if (screens) screens->CloseScreen(MenuScreenManager::ScreenNames::Backscreen);
      if (gm && screens) gm->TogglePause(screens->StoredPauseState);
      return true;
    case BA::ClearSaveData: MenuButtonHandler::ClearSaveData(); return true;
    case BA::ShowScreenLock: return true;
    case BA::SetButtonControls:
    case BA::SetTiltControls:
      if (gm)
        gm->SetControlMethod(self.CurrentButtonAction == BA::SetButtonControls ? ControlModes::Buttons
                                                                               : ControlModes::Accelerometer);
      if (screens) screens->CloseScreen(MenuScreenManager::ScreenNames::ControlSelection);
      // The first flight's lessons waited for this choice.
      if (TutorialManager::Instance) TutorialManager::Instance->SetTutorialsPaused(false);
      return true;
    default: return false;
  }
}

}  // namespace

void MenuButtonHandler::RunAction(bool IsDown) {
  SoundManager* sound = SoundManager::Instance;
  int value = static_cast<int>(CurrentButtonAction);
  if (value < 0 || value > 56 || CurrentButtonAction == BA::ScreenLockOverlay) {
    if (sound) sound->PlaySound(SoundManager::SoundList::MenuButtonDeny, 1, 1, false);
    return;
  }
  const bool known =
      RunFlightAction(*this, IsDown) || RunMissionAction(*this) || RunPopupAction(*this) || RunMenuAction(*this);
  if (!known) Log::Warning("Button action " + std::to_string(value) + " is not available in this build yet");
  if (sound) sound->PlaySound(SoundManager::SoundList::MenuButtonClick, 1, 1, false);
}

}  // namespace tv
