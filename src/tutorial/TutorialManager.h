#pragma once
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/tasks/Task.h"
#include "platform/widgets/Widget.h"

namespace tv {

class Label;
class Sprite;
class SpriteAnimation;
class TweenAlpha;
class TweenPosition;
class TweenScale;
class Tweener;

// Where a focus marker sits on the head-up display: the four anchors of its widget (top, right,
// bottom, left) and whether its sprite is mirrored.
struct TweenAnchorData {
  std::array<tv::Anchor, 4> Anchor{};
  bool Flip = false;
  TweenAnchorData() = default;
  TweenAnchorData(tv::Anchor InTopAnchor, tv::Anchor InRightAnchor, tv::Anchor InBottomAnchor, tv::Anchor InLeftAnchor,
                  bool InFlip)
      : Anchor{InTopAnchor, InRightAnchor, InBottomAnchor, InLeftAnchor}, Flip(InFlip) {}
};

// One message box of the lessons, with the focus marker tied to it and its show and hide state.
struct MessageData {
  Ref<TweenAlpha> Tween;
  Ref<Label> MessageHeading, MessageDescription;
  Ref<Tweener> FocusTween;
  Ref<Tweener> PosTween;
  bool AutoHide = false;
  float CurHideTime = 0, HideTime = 0;
  bool MessageInUse = false, TweenInUse = false, WaitingOnHide = false, WaitingOnTweenHide = false;
  bool MessageHideRequested = false, FullyShown = false;
};

// The lessons of the first flights and the hints of the special missions: two message boxes on
// the head-up display, focus markers that point at controls, a pause that eases the game to a
// standstill, and the stage counter the level scripts run on.
class TutorialManager : public Component {
 public:
  enum class TutorialTypes {
    Arrow_EngineButton = 0,
    Arrow_LandingGearButton,
    Arrow_DrivingGearButton,
    Arrow_GameplayButtons,
    Arrow_Altimeter,
    Arrow_SwitchCameraButton,
    Arrow_MenuButton,
    Arrow_Minimap,
    Arrow_Speedometer,
    Arrow_Throttle,
    Arrow_MinimapZoomIn,
    Arrow_MinimapZoomOut,
    Arrow_NotifcationBox,
    Light_EngineButton,
    Light_LandingGearButton,
    Light_DrivingGearButton,
    Light_SwitchCameraButton,
    Light_MenuButton,
    Light_Minimap,
    Light_MinimapZoomIn,
    Light_MinimapZoomOut,
    Hand_ThrottleBottom,
    Hand_ThrottleTop,
    Hand_JoystickCenter,
    Hand_JoystickBottom,
    Hand_JoystickTop,
    Pos_Joystick,
    Arrow_TimeProgression,
    Arrow_SpecialButton,
    Light_TimeProgression,
    Light_SpecialButton,
    Hand_ThrottleRightTop,
    Hand_ThrottleRightMid,
    None = 33
  };
  static constexpr int TutorialTypeCount = 33;
  enum class FocusType { VerticalArrow = 0, HorizontalArrow, LightCircle, HandPointer, MultiFrame, None };
  static const char* FocusName(FocusType f);

  // A message as the scripts ask for it; the defaults are the scripts' usual ones.
  struct ShowArgs {
    std::string Heading{};
    std::string Description{};
    int MessageBoxID = 1;
    TutorialTypes Types = TutorialTypes::None;
    FocusType SelectedFocusType = FocusType::None;
    TutorialTypes TypeTo = TutorialTypes::None;
    bool DarkenBackground = false;
    float AutoHideTime = 0;
    float TweenDuration = 0;
    std::string SpriteAnimPrefix{};
    bool PauseWhileActive = false;
  };

  // What happened at each step of this flight, for the mission runner's report (game seconds).
  struct StepRecord {
    double Shown = -1, Advanced = -1;
    FocusType Focus = FocusType::None;
  };

  static inline TutorialManager* Instance = nullptr;

  int TutorialStage = 0;
  bool IsTutorialActive = false;
  bool IsTutorialsPaused = false;
  float TimeSinceLastTutorialMessage = 0;
  std::vector<MessageData> MessageDataList;
  Ref<Widget> VerticalArrow, HorizontalArrow, LightCircle, HandPointer, MultiFrame;
  Ref<Widget> VerticalArrowChildWidget, HorizontalArrowChildWidget;
  Ref<TweenPosition> VerticalArrowBounce, HorizontalArrowBounce;
  Ref<TweenAlpha> VerticalArrowTween, HorizontalArrowTween, HandPointerFadeTween, MultiFrameFadeTween;
  Ref<TweenScale> LightCircleTween;
  Ref<TweenPosition> LightCirclePosTween, HandPointerTween;
  Ref<SpriteAnimation> MultiFrameAnimation;
  Ref<GameObject> DarkBackground;
  std::vector<TweenAnchorData> ArrowTweenAnchorData;
  float CurTimescale = 1;
  bool WantForcedTimescale = false;
  float ForcedTimescale = 1;
  bool UnforceNextTimescaleMatch = false;
  bool HasSkipTapped = false;
  bool ResetActiveIfControlsChanged = false;
  bool HasCompletedReverseTutorial = false;
  float RunShowWaitSkip = 0, OverrideTimeWait = 0;
  bool AnalyticsSpecialCameraRecord = false, AnalyticsSpecialTimeProgressionRecord = false;
  // The current step's box-0 message waits for a tap.
  bool WaitingForTap = false;
  // Game seconds since the flight began and what each step did (the mission runner reads them).
  double FlightSeconds = 0;
  std::vector<StepRecord> Steps;

  void OnCreate() override;
  void OnDestroy() override;
  void OnFirstFrame() override;
  void OnFrame() override;

  void ShowMessage(const ShowArgs& Args);
  bool HideMessage(int MessageBoxID, bool SendCallback);
  void HideAllMessages(bool SendCallback);
  void ResetTutorials();
  void CancelActiveTutorial(bool ResetStage, bool DoCallback);
  void SetTutorialsPaused(bool IsPaused) { IsTutorialsPaused = IsPaused; }
  void OnChangeControls();
  void OnSkipTapped() { HasSkipTapped = true; }
  void OnNotificationStarted(int MessageBoxID);
  void OnNotificationRemoved(int MessageBoxID);
  // The stage moves on (a hide with callback, a step passed over, a script's own jump).
  void AdvanceStage();

 private:
  MessageData* Box(int id);
  const TweenAnchorData* AnchorFor(TutorialTypes type);
  void ClearFlags();
  void SteerTimescale();
  void AutoHide();
  void WaitForTap();
  Task ShowRoutine(ShowArgs args);
  // One frame of a limited wait: true to wait a frame more; false once it is over (`hit` set
  // when the limit ended it).
  bool WaitMore(bool busy, float limit, bool& hit);
  Tweener* AppearTween(FocusType focus) const;
  void ShowBox(MessageData& box, const ShowArgs& args);
  void ShowFocus(MessageData& box, const ShowArgs& args);
  void ShowArrow(MessageData& box, bool vertical, const TweenAnchorData* at);
  void ShowLightCircle(MessageData& box, const ShowArgs& args, const TweenAnchorData* at);
  void ShowHandPointer(MessageData& box, const ShowArgs& args, const TweenAnchorData* at);
  void ShowMultiFrame(MessageData& box, const ShowArgs& args, const TweenAnchorData* at);
  void HandLoop(int boxId, int stepInLoop);
  Task HideRoutine(int boxId, bool sendCallback);
  void FinishBoxHide(int boxId);
  void FinishMarkerHide(int boxId);
  void Place(Widget& marker, const TweenAnchorData* at);
  void RecordShown(FocusType focus);

  // The level scripts (TutorialScripts.cpp).
  void RunLevelScript();
  void BasicTraining();
  void FurtherTraining();
  void FurtherTrainingInFlight();
  void SupplyDrop();
  void SupplyDropApproach(bool Dropping);
  void FireFighting();
  void PassengerHops();
  void SeaplanePickUp();
  void OpeningOnly(const char* heading, const char* text, bool clearsGoalZero);
  // The shared shapes of a step: due on a frame where T >= after and no message shows.
  bool Due(float after) const;
  bool ShowWhen(float after, const ShowArgs& args);
  void TapStep(float after, const std::string& heading, const std::string& text, bool pauses = false);
  void AdvanceWhen(bool condition);
  // landingAltitude < 0: done once off the ground; else done at or below that altitude.
  void ControlStep(float after, const char* tiltHeading, const char* tiltBody, const char* buttonsHeading,
                   const char* buttonsBody, TutorialTypes handTo, float landingAltitude, float autoHide);
  void DoubleSpeedReminder(const char* text);
};

}  // namespace tv
