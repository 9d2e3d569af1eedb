/*
 * Turns button input into game actions: a button holds one action value and runs it across the
 * screens, popups, flight controls and debug helpers. Input arrives through OnClick or OnPress,
 * and RequireClickAction decides which of the two a button answers to. Both lead to RunAction,
 * which rejects unknown values and then offers the action to five group methods until one returns
 * true. Managers reached through a static Instance are tested for null first, so an action whose
 * manager is absent has no effect but still counts as handled.
 */
#include "ui/MenuButtonHandler.h"

#include "flight/AccelerometerManager.h"
#include "flight/ButtonStateHandler.h"
#include "flight/FlightHandler.h"
#include "flight/FlightManager.h"
#include "host/ADManager.h"
#include "missions/LevelManager.h"
#include "missions/LevelSelectScreenManager.h"
#include "missions/RingPopupHandler.h"
#include "persistence/SaveDataManager.h"
#include "persistence/economy/CoinsManager.h"
#include "persistence/economy/RewardNotifyManager.h"
#include "platform/app/Application.h"
#include "platform/core/Log.h"
#include "platform/loop/Time.h"
#include "roster/PlaneManager.h"
#include "roster/PlaneSelectReadouts.h"
#include "roster/PlaneUnlockedPopupManager.h"
#include "roster/RightPlaneInfoHandler.h"
#include "shell/GameManager.h"
#include "tutorial/TutorialManager.h"
#include "ui/FeedbackPopupHandler.h"
#include "ui/MenuLinks.h"
#include "ui/MenuScreenManager.h"
#include "ui/MessageLogManager.h"
#include "ui/MessagePopupHandler.h"
#include "ui/QuestionPopupManager.h"
#include "ui/SoundManager.h"
#include "views/CameraFollow.h"
#include "views/MinimapManager.h"
#include "world/MapChunkManager.h"
#include "world/SkyboxManager.h"

namespace tv {

using BA = MenuButtonHandler::ButtonAction;
using Screens = MenuScreenManager::ScreenNames;
using AD = ADManager::ADName;
using Q = QuestionPopupManager::QuestionTypes;

// Values run from 0 to 56 without 7 to 10 and 12, so 6 and 11 pass while 9 and 57 fail. Taking an
// int lets a raw number be checked before it is used as an action.
bool MenuButtonHandler::IsAction(int v) { return v >= 0 && v <= 56 && !(v >= 7 && v <= 10) && v != 12; }

// The table is indexed by the action's number, so the empty strings hold the places of unused
// values and keep later names aligned. An action past 56 needs a larger array and a higher limit
// in IsAction together, because that check is what keeps kNames[v] in bounds.
const char* MenuButtonHandler::ActionName(ButtonAction a) {
  static const char* const kNames[57] = {"Back",
                                         "IntroPlay",
                                         "IntroMoreGames",
                                         "LevelSelectNextPage",
                                         "LevelSelectPrevPage",
                                         "BriefContinue",
                                         "CloseRewardsNotify",
                                         "",
                                         "",
                                         "",
                                         "",
                                         "CloseMessagePopup",
                                         "",
                                         "QuestionPopupYes",
                                         "QuestionPopupNo",
                                         "Options",
                                         "BackscreenYes",
                                         "BackscreenNo",
                                         "BackscreenRate",
                                         "ScreenLockOverlay",
                                         "RightPlaneSelectButton",
                                         "PlaneUnlockedPopupBox",
                                         "StarsTotalClicked",
                                         "ResumeGame",
                                         "GameHelp",
                                         "RetryLevel",
                                         "QuitLevelToMenu",
                                         "CompleteReturnToMenu",
                                         "ClearSaveData",
                                         "ShowScreenLock",
                                         "SetButtonControls",
                                         "SetTiltControls",
                                         "PlaneUnlockedPopupBoxSkip",
                                         "ExplainCashPerStar",
                                         "RingTotalClicked",
                                         "CloseRingPopup",
                                         "GiveFeedback",
                                         "FeedbackContactButton",
                                         "CloseFeedbackPopup",
                                         "EngineToggle",
                                         "LandingGearToggle",
                                         "ResetAndFreezePlane",
                                         "UnFreezePlane",
                                         "ReverseToggle",
                                         "DownloadHDMap",
                                         "RemoveHDMap",
                                         "DebugThunder",
                                         "DebugSunny",
                                         "MinimapZoomIn",
                                         "MinimapZoomOut",
                                         "NextCamera",
                                         "ToggleDoubleSpeed",
                                         "ToggleSpecial",
                                         "LowerPlaneStrengthMultiplier",
                                         "RaisePlaneStrengthMultiplier",
                                         "ClassStatsInfo",
                                         "DebugMode"};
  const int v = static_cast<int>(a);
  return IsAction(v) ? kNames[v] : "";
}

// A click has no separate release, so the action runs once, as a down press. Buttons without
// RequireClickAction have acted in OnPress already, and ignoring the click here keeps one tap from
// running them twice.
void MenuButtonHandler::OnClick() {
  if (RequireClickAction) RunAction(true);
}

namespace {
// The special of an aircraft whose special is held rather than switched.
bool HeldSpecial() {
  // Without a flight manager or a current flight handler the answer is false, so the button is not
  // treated as held.
  const FlightManager* fm = FlightManager::Instance;
  const FlightHandler* fh = fm ? fm->CurrentFlightHandler() : nullptr;
  return fh && !fh->SpecialIsToggle;
}

// The index is tested before the cast to size_t, which would turn a negative value into a huge
// one. Missing save data or an index out of range counts as untrained.
bool IsTrained(int plane) {
  const SaveDataManager* sdm = SaveDataManager::Instance;
  return sdm && plane >= 0 && plane < static_cast<int>(sdm->PlaneInfo.size()) &&
         sdm->PlaneInfo[static_cast<size_t>(plane)].HasCompletedTraining;
}

// This helper and those after it drop the request when their manager does not exist, so the action
// cases can call them untested.
void Open(Screens s, bool closeOthers) {
  if (MenuScreenManager::Instance) MenuScreenManager::Instance->OpenScreen(s, closeOthers);
}
void Close(Screens s) {
  if (MenuScreenManager::Instance) MenuScreenManager::Instance->CloseScreen(s);
}
void SetState(LevelManager::PlayerLevelStates state) {
  if (LevelManager::Instance) LevelManager::Instance->SetLevelState(state);
}
void Message(const std::string& title, const std::string& body, const std::string& next) {
  if (MessagePopupHandler::Instance) MessagePopupHandler::Instance->SetValues(title, body, next, false);
}
void Ask(const std::string& title, const std::string& body, Q question, const std::string& yes, const std::string& no) {
  if (QuestionPopupManager::Instance) QuestionPopupManager::Instance->SetValues(title, body, question, yes, no);
}
void ShowRings() {
  if (RingPopupHandler::Instance) RingPopupHandler::Instance->ShowRingPopup(false);
}

// The difficulty buttons of the debug panel step the aircraft's strength in halves.
void StepStrength(float step) {
  FlightManager* fm = FlightManager::Instance;
  if (!fm) return;
  const float v = fm->BreakForceMultiplier + step;
  // Only the limit in the direction of travel applies: 0.5 going down, 100 going up. From 1.0 a
  // step of -0.5 gives 0.5, and the next would give 0.0 but is held at 0.5.
  fm->BreakForceMultiplier = step < 0 ? (v <= 0.5f ? 0.5f : v) : (v >= 100.0f ? 100.0f : v);
  if (DisplayStrengthMultiplier::Instance) DisplayStrengthMultiplier::Instance->UpdateDisplay();
}

void DebugModePressed() {
  LevelManager* lm = LevelManager::Instance;
  const GameManager* gm = GameManager::Instance;
  if (!lm || !gm) return;
  lm->DistanceFromDebug += 1;
  // The count must match exactly and in time. If DebugModePressCount were 5, the fifth press
  // within the window would switch the mode on and a sixth would not repeat it. Presses after the
  // window still raise the count.
  if (Time::TimeSinceLevelLoad() > gm->DebugModeTimeWindow || lm->DistanceFromDebug != gm->DebugModePressCount) return;
  lm->DebugLevelSelectShowStats = true;
  lm->DebugUnlockAllLevels = true;
  if (PlaneManager::Instance) PlaneManager::Instance->DebugAllPlanesFree = true;
  Message("Debug mode!",
          "Debug mode activated! If this was a mistake restart the app and everything will be normal again!",
          "Tap to continue..");
  lm->UpdateLevelList();
}
}  // namespace

// Buttons that wait for a full click do nothing here. The others act on the press, and on the
// release only when again is set, so an ordinary button runs once per tap and a held special
// twice.
void MenuButtonHandler::OnPress(bool IsDown) {
  // A held special needs the release too, whatever the button was authored with.
  const bool again = SendAgainOnRelease || (CurrentButtonAction == BA::ToggleSpecial && HeldSpecial());
  if (!RequireClickAction && (IsDown || again)) RunAction(IsDown);
}

// Deletes the save, then refreshes what depends on it: aircraft, discounts and stars, coins, and
// last the level list. If the deletion throws, the error is logged and none of these refreshes
// run, though the invalid-save screen has already been hidden.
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
  // Unknown values and ScreenLockOverlay get the deny sound and run nothing, so the groups below
  // see only actions that have a name.
  if (!IsAction(static_cast<int>(CurrentButtonAction)) || CurrentButtonAction == BA::ScreenLockOverlay) {
    if (sound) sound->PlaySound(SoundManager::SoundList::MenuButtonDeny, 1, 1, false);
    return;
  }
  // The chain stops at the first group that returns true. No action appears in two groups, so
  // their order does not change the result. Only the flight group receives IsDown, because only
  // the special tells a press from a release.
  if (!RunScreenAction() && !RunLevelScreenAction() && !RunPopupAction() && !RunFlightAction(IsDown) &&
      !RunLinkOrDebugAction())
    Log::Warning(std::string("Button action ") + ActionName(CurrentButtonAction) + " has no handler");
  // Plays on each accepted run, so a button that also acts on release sounds twice per tap.
  if (sound) sound->PlaySound(SoundManager::SoundList::MenuButtonClick, 1, 1, false);
}

// Moving between the screens: the intro, the level pages, the briefing, the options and the exit question.
bool MenuButtonHandler::RunScreenAction() {
  GameManager* gm = GameManager::Instance;
  LevelManager* lm = LevelManager::Instance;
  using S = LevelManager::PlayerLevelStates;
  // True means that the action belongs to this group, not that it had an effect. Returning false
  // for a missing manager would pass the action on through the other groups and end in the
  // no-handler warning.
  switch (CurrentButtonAction) {
    case BA::Back:
      ADManager::ShowAD(AD::BackBtnAD);
      if (MenuScreenManager::Instance) MenuScreenManager::Instance->PreviousScreen();
      return true;
    case BA::IntroPlay:
      ADManager::ShowAD(AD::IntroBtnAD);
      // Training on aircraft 0 decides where play begins: once it is complete the level list
      // opens, and until then the player goes straight to plane selection with level 0 active and
      // the sky's time set to 9.
      if (IsTrained(0)) {
        SetState(S::Menu);
        Open(Screens::LevelSelect, true);
      } else {
        Open(Screens::PlaneSelect, true);
        SetState(S::PlaneSelection);
        if (lm) lm->SetActiveLevelID(0);
        if (SkyboxManager::Instance) SkyboxManager::Instance->SetTime(9);
      }
      return true;
    case BA::LevelSelectNextPage:
    case BA::LevelSelectPrevPage:
      if (LevelSelectScreenManager* pages = LevelSelectScreenManager::Instance) {
        if (CurrentButtonAction == BA::LevelSelectNextPage)
          pages->NextPage();
        else
          pages->PrevPage();
      }
      return true;
    case BA::BriefContinue:
      ADManager::ShowAD(AD::BriefContinueAD);
      Open(Screens::PlaneSelect, true);
      SetState(S::PlaneSelection);
      return true;
    case BA::Options:
      ADManager::ShowAD(AD::OptionBtnAD);
      Open(Screens::Options, false);
      return true;
    case BA::BackscreenYes: Application::Quit(); return true;
    case BA::BackscreenNo:
      Close(Screens::Backscreen);
      // Passes the stored state instead of flipping the current one, so the result does not depend
      // on whether the game is paused at this moment.
      if (gm && MenuScreenManager::Instance) gm->TogglePause(MenuScreenManager::Instance->StoredPauseState);
      return true;
    default: return false;
  }
}

// Moving between the screens: the pause, result and control screens, plane select and the unlock popup.
bool MenuButtonHandler::RunLevelScreenAction() {
  GameManager* gm = GameManager::Instance;
  LevelManager* lm = LevelManager::Instance;
  using S = LevelManager::PlayerLevelStates;
  switch (CurrentButtonAction) {
    case BA::ResumeGame:
      ADManager::ShowAD(AD::ResumeGameAD);
      Close(Screens::PauseScreen);
      if (gm) gm->TogglePause(false);
      if (AccelerometerManager::Instance) AccelerometerManager::Instance->SetCalibrationAngle();
      return true;
    case BA::RetryLevel:
      ADManager::ShowAD(AD::RetryAD);
      if (lm) {
        // A retry from this button counts as a failure. ResetAndFreezePlane restarts the level
        // through the same call without raising this count.
        lm->TotalFailsThisSession += 1;
        lm->RetryLevel();
      }
      return true;
    case BA::CompleteReturnToMenu:
      // ActiveLevelID is read before QuitLevel runs, while it still names the level being left.
      // Only free flight levels show the ring popup on the way out.
      if (lm && lm->IsLevelFreeFlight(lm->ActiveLevelID)) ShowRings();
      if (lm) lm->QuitLevel();
      SetState(S::Menu);
      Open(Screens::LevelSelect, true);
      return true;
    case BA::SetButtonControls:
    case BA::SetTiltControls:
      if (gm)
        gm->SetControlMethod(CurrentButtonAction == BA::SetButtonControls ? ControlModes::Buttons
                                                                          : ControlModes::Accelerometer);
      Close(Screens::ControlSelection);
      // Lets the lessons continue after either choice; while they are paused,
      // TutorialTapToContinueListener ignores taps.
      if (TutorialManager::Instance) TutorialManager::Instance->SetTutorialsPaused(false);
      return true;
    case BA::RightPlaneSelectButton:
      ADManager::ShowAD(AD::TrainingStartAD);
      if (PlaneManager* planes = PlaneManager::Instance)
        if (RightPlaneInfoHandler* info = planes->PlaneSelectRightInfo.Get()) info->ButtonClicked();
      return true;
    case BA::PlaneUnlockedPopupBox:
      ADManager::ShowAD(AD::UnlockedPlaneAD);
      if (PlaneUnlockedPopupManager::Instance) PlaneUnlockedPopupManager::Instance->ButtonClicked();
      return true;
    case BA::PlaneUnlockedPopupBoxSkip:
      if (PlaneUnlockedPopupManager::Instance) PlaneUnlockedPopupManager::Instance->SkipClicked();
      return true;
    default: return false;
  }
}

// The popups and the questions.
bool MenuButtonHandler::RunPopupAction() {
  // The question cases only ask. The QuestionTypes value tells the popup what is being decided,
  // and the answer arrives later as a QuestionPopupYes or QuestionPopupNo action. ClearSaveData
  // instead acts at once, with no question asked from here.
  switch (CurrentButtonAction) {
    case BA::CloseRewardsNotify:
      if (RewardNotifyManager::Instance) RewardNotifyManager::Instance->Close();
      return true;
    case BA::CloseMessagePopup:
      if (MessagePopupHandler::Instance) MessagePopupHandler::Instance->Close();
      return true;
    case BA::QuestionPopupYes:
      if (QuestionPopupManager::Instance) QuestionPopupManager::Instance->OnYesClick();
      return true;
    case BA::QuestionPopupNo:
      if (QuestionPopupManager::Instance) QuestionPopupManager::Instance->OnNoClick();
      return true;
    case BA::StarsTotalClicked:
      Message("获得的星星总数!", "完成关卡以获得星星.\n\n更好的飞行赢得更多的星星!", "点击继续!");
      return true;
    case BA::GameHelp:
      Ask("教程重复?", "你想重播这个驾驶的教程吗?\n\n您将逐步了解这架飞机的功能！", Q::ReplayTutorialPT1, "是", "否");
      return true;
    case BA::QuitLevelToMenu:
      Ask("返回主页?", "退出关卡返回主页?\n\n[c][FF3333](所有进度都会丢失!)[-][/c]", Q::QuitLevel, "是", "否");
      return true;
    case BA::ClearSaveData: ClearSaveData(); return true;
    case BA::ShowScreenLock: return true;
    case BA::ExplainCashPerStar:
      Message("每颗星星赚取的现金!", "完成此页面的任务将奖励每获得一位新星的现金!", "点击继续!");
      return true;
    case BA::RingTotalClicked: ShowRings(); return true;
    case BA::CloseRingPopup:
      if (RingPopupHandler::Instance) RingPopupHandler::Instance->Close();
      return true;
    case BA::GiveFeedback:
      if (FeedbackPopupHandler::Instance) FeedbackPopupHandler::Instance->ShowFeedbackPopup(false);
      return true;
    case BA::CloseFeedbackPopup:
      if (FeedbackPopupHandler::Instance) FeedbackPopupHandler::Instance->Close();
      return true;
    case BA::DownloadHDMap:
      // A running download gets a notice instead of the question, so a second one cannot be
      // confirmed from here. A missing map manager counts as not downloading, and the question is
      // still asked.
      if (MapChunkManager::Instance && MapChunkManager::Instance->IsHDMapDownloading())
        Message("Already downloading!", "The HD map is already downloading! Please wait until it completes.",
                "Tap to continue..");
      else
        Ask("Download High Quality Map?",
            "Download the HD map? (150MB)\nThe [c][FF0000]download may take a few minutes[-][/c] but you can still "
            "play whilst downloading. Closing the app will cancel the download!",
            Q::DownloadHDMap, "Download", "No thanks");
      return true;
    case BA::RemoveHDMap:
      Ask("Delete High Quality Map?",
          "Would you like to revert back to the standard map quality? This will free up space on your device but if "
          "you want to switch back to the High Quality map you can still re-download it at any time!",
          Q::RemoveHDMap, "Revert to standard map", "Keep high quality map");
      return true;
    case BA::ClassStatsInfo: {
      const LevelSelectScreenManager* pages = LevelSelectScreenManager::Instance;
      Message("统计", "这是你的所有统计 " + (pages ? pages->GetPageName() : std::string("unknown")) + " 关卡!",
              "点击继续..");
      return true;
    }
    default: return false;
  }
}

// The cockpit, the camera and the minimap during a flight.
bool MenuButtonHandler::RunFlightAction(bool IsDown) {
  FlightManager* fm = FlightManager::Instance;
  switch (CurrentButtonAction) {
    case BA::EngineToggle:
      if (fm) fm->ToggleEngine(false);
      return true;
    case BA::LandingGearToggle:
      // SetLandingGearState, like SetDrivingGearState below, takes the wanted state, so the
      // opposite of the current flag is passed.
      if (fm) fm->SetLandingGearState(!fm->IsLandingGearDown, true);
      return true;
    case BA::ReverseToggle:
      if (fm) fm->SetDrivingGearState(!fm->IsDrivingGearForward);
      return true;
    case BA::ResetAndFreezePlane:
      if (LevelManager::Instance) LevelManager::Instance->RetryLevel();
      return true;
    case BA::UnFreezePlane:
      if (FlightHandler* fh = fm ? fm->CurrentFlightHandler() : nullptr) fh->DebugUnfreezePlane();
      return true;
    case BA::MinimapZoomIn:
    case BA::MinimapZoomOut:
      if (MinimapManager* map = MinimapManager::Instance) {
        if (CurrentButtonAction == BA::MinimapZoomIn)
          map->ZoomIn(2);
        else
          map->ZoomOut(2);
      }
      return true;
    case BA::NextCamera:
      if (CameraFollow::Instance) CameraFollow::Instance->NextCameraAngle();
      if (TutorialManager::Instance) TutorialManager::Instance->AnalyticsSpecialCameraRecord = false;
      return true;
    case BA::ToggleDoubleSpeed:
      if (fm) fm->ToggleDoubleSpeed();
      if (TutorialManager::Instance) TutorialManager::Instance->AnalyticsSpecialTimeProgressionRecord = false;
      return true;
    case BA::ToggleSpecial:
      if (FlightHandler* fh = fm ? fm->CurrentFlightHandler() : nullptr) {
        // A held special receives the button's state, true on the press and false on the release,
        // while a switched one gets the call without an argument once per press.
        // SendAgainOnRelease selects the first form for both kinds, since the bare call would
        // otherwise run twice per tap.
        if (SendAgainOnRelease || !fh->SpecialIsToggle)
          fh->ToggleSpecial(IsDown);
        else
          fh->ToggleSpecial();
      }
      // Comes after the toggle, so a refresh that reads the special's state finds the new one.
      if (MenuScreenManager::Instance) MenuScreenManager::Instance->UpdateButtonStateHandlers();
      return true;
    case BA::LowerPlaneStrengthMultiplier: StepStrength(-0.5f); return true;
    case BA::RaisePlaneStrengthMultiplier: StepStrength(0.5f); return true;
    default: return false;
  }
}

// Links out of the game and the debug helpers.
bool MenuButtonHandler::RunLinkOrDebugAction() {
  const GameManager* gm = GameManager::Instance;
  switch (CurrentButtonAction) {
    case BA::IntroMoreGames:
      if (gm) MenuLinks::OpenWebLink(gm->MoreGamesURL, "MoreGamesURL");
      return true;
    case BA::BackscreenRate:
      // An empty link opens nothing, yet the action still counts as handled and gets the click
      // sound. The feedback link below works the same way.
      if (gm)
        if (std::string link = MenuLinks::StoreLink(gm->StoreBaseURL, Application::Identifier()); !link.empty())
          Application::OpenURL(link);
      return true;
    case BA::FeedbackContactButton:
      if (gm)
        if (std::string link = MenuLinks::FeedbackMailLink(gm->FeedbackRecipients, "Tervalis Feedback", "");
            !link.empty())
          Application::OpenURL(link);
      return true;
    case BA::DebugThunder:
    case BA::DebugSunny: {
      // One flag picks both the weather and the text, which keeps them in step. The text is posted
      // even without a skybox manager.
      const bool storm = CurrentButtonAction == BA::DebugThunder;
      if (SkyboxManager::Instance)
        SkyboxManager::Instance->SetWeather(storm ? SkyboxManager::WeatherStates::ThunderStorms
                                                  : SkyboxManager::WeatherStates::Sunny);
      MessageLogManager::Post(storm ? "天气设置为雷暴" : "天气设为晴", MessageLogManager::MessageType::Success, false);
      return true;
    }
    case BA::DebugMode: DebugModePressed(); return true;
    default: return false;
  }
}

}  // namespace tv
