#pragma once
#include "platform/scene/Component.h"

namespace tv {

// The action a menu or head-up-display button performs; one dispatcher runs them all.
class MenuButtonHandler : public Component {
 public:
  enum class ButtonAction {
    Back = 0,
    IntroPlay = 1,
    IntroMoreGames = 2,
    LevelSelectNextPage = 3,
    LevelSelectPrevPage = 4,
    BriefContinue = 5,
    CloseRewardsNotify = 6,
    CloseMessagePopup = 11,
    QuestionPopupYes = 13,
    QuestionPopupNo = 14,
    Options = 15,
    BackscreenYes = 16,
    BackscreenNo = 17,
    BackscreenRate = 18,
    ScreenLockOverlay = 19,
    RightPlaneSelectButton = 20,
    PlaneUnlockedPopupBox = 21,
    StarsTotalClicked = 22,
    ResumeGame = 23,
    GameHelp = 24,
    RetryLevel = 25,
    QuitLevelToMenu = 26,
    CompleteReturnToMenu = 27,
    ClearSaveData = 28,
    ShowScreenLock = 29,
    SetButtonControls = 30,
    SetTiltControls = 31,
    PlaneUnlockedPopupBoxSkip = 32,
    ExplainCashPerStar = 33,
    RingTotalClicked = 34,
    CloseRingPopup = 35,
    GiveFeedback = 36,
    FeedbackContactButton = 37,
    CloseFeedbackPopup = 38,
    EngineToggle = 39,
    LandingGearToggle = 40,
    ResetAndFreezePlane = 41,
    UnFreezePlane = 42,
    ReverseToggle = 43,
    DownloadHDMap = 44,
    RemoveHDMap = 45,
    DebugThunder = 46,
    DebugSunny = 47,
    MinimapZoomIn = 48,
    MinimapZoomOut = 49,
    NextCamera = 50,
    ToggleDoubleSpeed = 51,
    ToggleSpecial = 52,
    LowerPlaneStrengthMultiplier = 53,
    RaisePlaneStrengthMultiplier = 54,
    ClassStatsInfo = 55,
    DebugMode = 56
  };

  ButtonAction CurrentButtonAction = ButtonAction::Back;
  bool RequireClickAction = false;
  bool SendAgainOnRelease = false;

  void OnClick();
  void OnPress(bool IsDown);
  void RunAction(bool IsDown);
  // Whether a number is one of the actions (7 to 10 and 12 name none).
  static bool IsAction(int value);
  static const char* ActionName(ButtonAction action);

  // The invalid-save screen's button: wipe the saved data, reload the defaults and rebuild what
  // depends on the records.
  static void ClearSaveData();

 private:
  // The actions by what they act on; each returns false for actions of another group.
  bool RunScreenAction();
  bool RunLevelScreenAction();
  bool RunPopupAction();
  bool RunFlightAction(bool IsDown);
  bool RunLinkOrDebugAction();
};

}  // namespace tv
