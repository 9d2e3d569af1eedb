// The level scripts: one step a frame, each shown once the time since the last step has passed
// and no message shows, each done when its condition holds or its message hides itself.
#include <cmath>
#include <string>

#include "flight/FlightHandler.h"
#include "flight/FlightManager.h"
#include "flight/ThrottleStateHandler.h"
#include "missions/JeepDropManager.h"
#include "missions/LevelDataHandler.h"
#include "missions/LevelManager.h"
#include "platform/core/Log.h"
#include "platform/scene/Transform.h"
#include "shell/GameManager.h"
#include "tutorial/TutorialManager.h"
#include "views/MinimapManager.h"

namespace tv {

namespace {
using TT = TutorialManager::TutorialTypes;
using FT = TutorialManager::FocusType;
using M = MinimapManager;
using Throttles = ThrottleStateHandler::ThrottleType;

// Dereferences the instance without a test of its own. The scripts rely on RunLevelScript having
// returned early when there is no FlightManager.
FlightManager& Flight() { return *FlightManager::Instance; }
// Takes the absolute value, so a target of -0.9 passes a test for 0.8 or more just as 0.9 does.
// With no flight handler it reads 0: the "throttle up" conditions then fail and the "throttle
// down" ones hold.
float Throttle() {
  FlightHandler* fh = Flight().CurrentFlightHandler();
  return fh ? std::fabs(fh->EngineTarget) : 0.0f;
}
// Reads 0 when there is no flight handler, so a test such as Speed() <= 1 treats that case as a
// plane standing still.
float Speed() {
  FlightHandler* fh = Flight().CurrentFlightHandler();
  return fh ? fh->PlaneSpeed : 0.0f;
}
void SetThrottle(float v) {
  if (ThrottleStateHandler::Instance) ThrottleStateHandler::Instance->SetThrottle(v, Throttles::Middle);
}
void LockThrottle(bool locked) {
  if (ThrottleStateHandler::Instance) ThrottleStateHandler::Instance->SetThrottleLocked(locked);
}
// With no throttle handler the levers count as joined, so a step that waits for them to be split
// gets no such signal, while one that waits for them to be joined finds its condition met.
bool ThrottlesJoined() { return !ThrottleStateHandler::Instance || ThrottleStateHandler::Instance->IsThrottleJoint; }

// Goal n of the level (the destination first, then the level's own), or null.
GameObject* Goal(size_t n) {
  // Null covers several cases alike: no level manager, no data handler, an index past the end of
  // the list, or an empty entry. Callers have to test the result before they use it.
  LevelManager* lm = LevelManager::Instance;
  LevelDataHandler* h = lm ? lm->CurLevelDataHandler.Get() : nullptr;
  return h && n < h->GoalPositions.size() ? h->GoalPositions[n].Get() : nullptr;
}
// Null in gives null out, and an object at the top of the scene, with no parent, gives null as
// well.
GameObject* ParentOf(GameObject* o) {
  Transform* p = o ? o->GetTransform().Parent() : nullptr;
  return p ? &p->GetGameObject() : nullptr;
}
// Switches the holder above the goal, not the goal itself. A null goal or one without a parent is
// ignored, so optional goals can be passed straight in.
void SetParentActive(GameObject* goal, bool active) {
  if (GameObject* p = ParentOf(goal)) p->SetActive(active);
}
void RefreshFlares() {
  if (LevelManager::Instance) LevelManager::Instance->RefreshFlares();
}
void ClearMarkers(M::MarkerType type) {
  if (MinimapManager::Instance) MinimapManager::Instance->ClearMarkers(type);
}
void Mark(M::MarkerType type, M::MarkerSprites sprite, const Vector3& at, const Color& color) {
  if (MinimapManager::Instance)
    MinimapManager::Instance->CreateMarker(type, true, false, true, M::MarkerStates::Hidden, sprite,
                                           M::MarkerSprites::DefaultOffScreen, at, {1.75f, 1.75f, 1.75f}, color);
}
// The way home after the special part of a mission: goal 0 lit, aimed at and marked.
void LeadToGoalZero(GameObject& home) {
  // Each call adds one to ActiveLevelStage, so a caller must get here on one frame only. Both
  // callers first check that no message is active and then ask for one themselves in the same
  // pass.
  SetParentActive(&home, true);
  Flight().CurrentTargetDestination = home.GetTransform().Position();
  if (LevelManager::Instance) ++LevelManager::Instance->ActiveLevelStage;
  ClearMarkers(M::MarkerType::Waypoint);
  Mark(M::MarkerType::LandingZone, M::MarkerSprites::LandingZone, home.GetTransform().Position(), Color(1, 1, 1, 0.9f));
}
const Color kGreen(0, 1, 0, 1);
}  // namespace

// ---------------------------------------------------------------------------------------------
// The shapes of a step

bool TutorialManager::Due(float after) const { return !IsTutorialActive && TimeSinceLastTutorialMessage >= after; }

// True means the message was asked for on this very frame. Callers test their done condition on
// the frames that return false, which include the wait before the message is due as well as the
// time it is on screen.
bool TutorialManager::ShowWhen(float after, const ShowArgs& args) {
  if (!Due(after)) return false;
  ShowMessage(args);
  return true;
}

// Uses box 0, while ShowArgs defaults to box 1, so AdvanceWhen, which hides box 1, does not close
// a tap message. WaitingForTap is raised only on the frame where the message is really asked for;
// raising it earlier would have the step wait for a tap on a message that isn't there.
void TutorialManager::TapStep(float after, const std::string& heading, const std::string& text, bool pauses) {
  if (ShowWhen(after, {.Heading = heading,
                       .Description = text,
                       .MessageBoxID = 0,
                       .DarkenBackground = true,
                       .PauseWhileActive = pauses}))
    WaitingForTap = true;
}

// TutorialStage is not touched here. The hide is asked for with its callback, and it is that
// callback which moves the stage on, so a step must not also call AdvanceStage for the same
// message.
void TutorialManager::AdvanceWhen(bool condition) {
  if (condition) HideMessage(1, true);
}

// The stick lesson: the tilting phone for tilt controls, the hand on the joystick for buttons,
// nothing (and no way on) for any other scheme.
void TutorialManager::ControlStep(float after, const char* tiltHeading, const char* tiltBody,
                                  const char* buttonsHeading, const char* buttonsBody, TutorialTypes handTo,
                                  float landingAltitude, float autoHide) {
  // Raised on each pass and ahead of the scheme test, so it is set even under a scheme that gets
  // no message. Without a GameManager the lesson falls back to the button controls.
  ResetActiveIfControlsChanged = true;
  const ControlModes mode = GameManager::Instance ? GameManager::Instance->ActiveControlMode : ControlModes::Buttons;
  ShowArgs args{.AutoHideTime = autoHide};
  if (mode == ControlModes::Accelerometer) {
    args.Heading = tiltHeading;
    args.Description = tiltBody;
    args.Types = TT::Pos_Joystick;
    args.SelectedFocusType = FT::MultiFrame;
    args.TweenDuration = 0.5f;
    args.SpriteAnimPrefix = "tiltframe";
  } else if (mode == ControlModes::Buttons) {
    args.Heading = buttonsHeading;
    args.Description = buttonsBody;
    args.Types = TT::Hand_JoystickCenter;
    args.SelectedFocusType = FT::HandPointer;
    args.TypeTo = handTo;
    args.TweenDuration = 2;
  } else {
    return;
  }
  // The end condition is left for a later frame when the message has just been asked for. The sign
  // of landingAltitude then picks the test: -1 waits for the wheels to leave the ground, while 50
  // ends the lesson at an altitude of 50 or less.
  if (ShowWhen(after, args)) return;
  FlightManager& fm = Flight();
  // A landing lesson is done low enough; a take-off lesson once the wheels are off the ground.
  AdvanceWhen(landingAltitude >= 0 ? fm.Altitude <= landingAltitude : !fm.IsOnGround);
}

// While double speed is off the reminder is passed over; switching it off while the reminder
// shows hides it with its callback, which passes over the next step too.
void TutorialManager::DoubleSpeedReminder(const char* text) {
  // In BasicTraining a reminder cut short this way goes from stage 10 to 11 by AdvanceStage and on
  // to 12 by the callback. If double speed stays on, the reminder ends by its own 4 s auto-hide
  // and the stage moves once.
  if (!Flight().IsDoubleSpeedActive) {
    AdvanceStage();
    HideMessage(1, true);
    return;
  }
  ShowWhen(0.5f, {.Heading = "[FF8800]恢复时间速度![-]",
                  .Description = text,
                  .Types = TT::Light_TimeProgression,
                  .SelectedFocusType = FT::LightCircle,
                  .AutoHideTime = 4,
                  .PauseWhileActive = true});
}

// ---------------------------------------------------------------------------------------------
// Scripts by level

void TutorialManager::RunLevelScript() {
  LevelManager* lm = LevelManager::Instance;
  // The scripts below use both managers without testing them again, so this check has to stay
  // ahead of the dispatch. Levels without a case here simply run no lessons.
  if (!lm || !FlightManager::Instance) return;
  switch (lm->ActiveLevelID) {
    case 0: BasicTraining(); break;
    case 1: FurtherTraining(); break;
    case 2:
      if (TutorialStage == 0)
        TapStep(0, "[FF8800]单飞[-]", "飞行员，这次飞行你将独自飞行！ 向我们展示你学到了什么！ 祝你好运.");
      break;
    case 3: SupplyDrop(); break;
    case 7: FireFighting(); break;
    case 11:
    case 39: PassengerHops(); break;
    case 15: SeaplanePickUp(); break;
    case 19:
      OpeningOnly("[FF8800]飞行员醒来![-]",
                  "我们刚刚撞到了什么东西，你就昏迷了！ "
                  "其中一架飞机引擎损坏，所以我们需要尽快降落这架飞机!\n[FF0000]点击继续![-]",
                  false);
      break;
    case 23:
      OpeningOnly("[FF8800]航点![-]", "飞过所有航点，然后降落在终点机场以完成此任务!\n[FF0000]点击继续![-]", true);
      break;
    default: break;
  }
}

void TutorialManager::OpeningOnly(const char* heading, const char* text, bool clearsGoalZero) {
  // Due(0) is tested here although TapStep tests it again, because the marker and holder changes
  // must happen once, on the frame the message goes up. Without it they would be repeated on each
  // frame spent in stage 0.
  if (TutorialStage != 0 || !Due(0)) return;
  if (clearsGoalZero) {
    ClearMarkers(M::MarkerType::LandingZone);
    SetParentActive(Goal(0), false);
  }
  TapStep(0, heading, text);
  // Comes after the holder of goal 0 has been switched off, so that the refresh works from the new
  // state of the scene.
  if (clearsGoalZero) RefreshFlares();
}

void TutorialManager::BasicTraining() {
  FlightManager& fm = Flight();
  switch (TutorialStage) {
    case 0:
      TapStep(0, "[FF8800]欢迎驾驶![-]",
              "我将带您了解飞行基础知识，仔细聆听，您很快就会成为专业人士!\n[FF0000]点击继续![-]");
      break;
    case 1:
      // The usual shape of a step with a condition: show on the first due frame, test on the
      // others. If the engine is already running, the message is still asked for first and the
      // hide follows on a later frame.
      if (!ShowWhen(0, {.Heading = "[FF8800]开启引擎![-]",
                        .Description = "点击引擎按钮开启引擎.",
                        .Types = TT::Light_EngineButton,
                        .SelectedFocusType = FT::LightCircle}))
        AdvanceWhen(fm.IsEngineStarted);
      break;
    case 2:
      // The hand moves from the bottom of the throttle to the top over 2 s. The step asks for 0.8
      // and not the full 1, so a player who stops at 0.85 has done it.
      if (!ShowWhen(1, {.Heading = "[FF8800]推动手柄[-]",
                        .Description = "很棒!现在向上滑动飞机油门开始移动.",
                        .Types = TT::Hand_ThrottleBottom,
                        .SelectedFocusType = FT::HandPointer,
                        .TypeTo = TT::Hand_ThrottleTop,
                        .TweenDuration = 2}))
        AdvanceWhen(Throttle() >= 0.8f);
      break;
    case 3:
      ControlStep(1, "[FF8800]向后倾斜您的设备![-]", "保持您的设备向后倾斜,直到您的飞机离开地面!",
                  "[FF8800]拉回操纵杆![-]", "保持操纵杆下拉,直到您的飞机升离地面!", TT::Hand_JoystickBottom, -1, 0);
      break;
    case 4:
      if (!ShowWhen(1, {.Heading = "[FF8800]达到海拔200英尺[-]",
                        .Description = "我们离地了！ 现在将飞机带到安全高度 200英尺",
                        .Types = TT::Arrow_Altimeter,
                        .SelectedFocusType = FT::HorizontalArrow}))
        AdvanceWhen(fm.Altitude >= 200);
      break;
    case 5:
      // No condition is tested in this step. It ends when the message hides itself after its 4 s,
      // and the same goes for the other steps that call ShowWhen without AdvanceWhen.
      ShowWhen(1, {.Heading = "[FF8800]跟随小地图![-]",
                   .Description = "您的小地图上有一个白色箭头，显示要飞到哪里，跟随它到达我们的目的地!",
                   .Types = TT::Light_Minimap,
                   .SelectedFocusType = FT::LightCircle,
                   .AutoHideTime = 4,
                   .PauseWhileActive = true});
      break;
    case 6:
      // The record flag goes up only on the frame the hint is asked for, not while the step is
      // still waiting for its 3 s to pass.
      if (ShowWhen(3, {.Heading = "[FF8800]摄影机角度![-]",
                       .Description = "点按此按钮可在不同的摄像机角度之间旋转!",
                       .Types = TT::Arrow_SwitchCameraButton,
                       .SelectedFocusType = FT::HorizontalArrow,
                       .AutoHideTime = 4}))
        AnalyticsSpecialCameraRecord = true;
      break;
    case 7:
      if (ShowWhen(2, {.Heading = "[FF8800]想要加速飞行?[-]",
                       .Description = "点按此按钮可在快速和正常时间进程之间切换!",
                       .Types = TT::Arrow_TimeProgression,
                       .SelectedFocusType = FT::HorizontalArrow,
                       .AutoHideTime = 4}))
        AnalyticsSpecialTimeProgressionRecord = true;
      break;
    case 8:
      // Beyond 20000 the first test short-circuits, so the message is held back while the end
      // condition is still tested. That condition has two ways out: 7 s on the message timer with
      // the altitude at 1000 or less, or a distance of 7000 or less at whatever height. At 6500
      // and an altitude of 3000 the second one ends the step.
      if (fm.DistanceFromDest > 20000 ||
          !ShowWhen(1, {.Heading = "[FF8800]目标高度![-]",
                        .Description = "我们很快就会着陆，请确保您的 [FF0000]海拔 低于 1000英尺[-]!",
                        .Types = TT::Arrow_Altimeter,
                        .SelectedFocusType = FT::HorizontalArrow}))
        AdvanceWhen((TimeSinceLastTutorialMessage >= 7 && fm.Altitude <= 1000) || fm.DistanceFromDest <= 7000);
      break;
    case 9:
      // Further out than 7000 the stage just waits here. The limit matches the distance that ends
      // the step before, so a plane that came through on distance gets this hint as soon as its 1
      // s has passed.
      if (fm.DistanceFromDest <= 7000)
        ShowWhen(1, {.Heading = "[FF8800]准备着陆![-]",
                     .Description = "你快到目的地了，让你的飞机对准跑道灯",
                     .AutoHideTime = 4});
      break;
    case 10: DoubleSpeedReminder("以双倍时间进行飞行时着陆非常困难，您应该切换回 x1 模式!"); break;
    case 11:
      if (!ShowWhen(1, {.Heading = "[FF8800]减少油门![-]",
                        .Description = "我们需要减速以安全着陆，降低油门以降低速度.",
                        .Types = TT::Hand_ThrottleTop,
                        .SelectedFocusType = FT::HandPointer,
                        .TypeTo = TT::Hand_ThrottleBottom,
                        .TweenDuration = 2,
                        .PauseWhileActive = true}))
        AdvanceWhen(Throttle() <= 0.05f);
      break;
    case 12:
      // The 50 selects the landing form of the lesson: an altitude of 49 ends it and 51 does not.
      // Tilt and button players read the same text but get different focus markers.
      ControlStep(1, "[FF8800]慢慢降低高度![-]", "我们需要降落在跑道上，但请确保不要过快降低高度，否则我们会撞到地面!",
                  "[FF8800]慢慢降低高度![-]", "我们需要降落在跑道上，但请确保不要过快降低高度，否则我们会撞到地面!",
                  TT::Hand_JoystickTop, 50, 0);
      break;
    case 13:
      ShowWhen(3,
               {.Heading = "[FF8800]停在跑道上!![-]", .Description = "将飞机停在跑道上以结束飞行!", .AutoHideTime = 5});
      break;
    default: break;
  }
}

void TutorialManager::FurtherTraining() {
  FlightManager& fm = Flight();
  // Both values are read once at the top, so the skip test and the switch below work from the same
  // stage.
  const bool replay = HasCompletedReverseTutorial;
  const int stage = TutorialStage;
  // The reversing lesson once a run; a replay flies from the engine hint on.
  if ((stage == 0 && replay) || (stage >= 1 && stage <= 9 && replay) || ((stage == 10 || stage == 11) && !replay)) {
    // Passes over one stage for each call. A replay needs ten calls to get from stage 0 to 10 and
    // then flies 10 and 11; a first run flies 0 to 9 and passes over 10 and 11. Both meet again at
    // stage 12. Returning here keeps the old stage number from running its step after the move.
    AdvanceStage();
    return;
  }
  // Builds the marker half of a throttle hint; the helper after it fills in the texts on its own
  // copy. The calls below leave out the tween argument, so TweenDuration stays 0 for them, unlike
  // the 2 s given in BasicTraining.
  const auto hand = [](TT from, TT to, bool pauses, float tween = 0) {
    return ShowArgs{.Types = from,
                    .SelectedFocusType = FT::HandPointer,
                    .TypeTo = to,
                    .TweenDuration = tween,
                    .PauseWhileActive = pauses};
  };
  auto with = [](ShowArgs a, const char* heading, const char* text) {
    a.Heading = heading;
    a.Description = text;
    return a;
  };
  switch (stage) {
    case 0:
      TapStep(0, "[FF8800]进一步的训练![-]",
              "完成初步培训，飞行员，干得好！ 还有一些东西要向您展示，让我们开始吧!\n[FF0000]点击继续![-]");
      break;
    case 1:
      // One Due test covers both messages. If the second went through ShowWhen, it would be
      // checked against IsTutorialActive after the first had already been asked for. The taxi note
      // sits in box 0 so that it can outlast the engine hint in box 1, and stage 3 takes it down.
      if (Due(0.5f)) {
        ShowMessage({.Heading = "[FF8800]将飞机滑上跑道![-]",
                     .Description = "让我们倒转飞机，但是首先你需要让飞机向前滑行，这样我们身后就有更多的空间!",
                     .MessageBoxID = 0});
        ShowMessage({.Heading = "[FF8800]开启引擎[-]",
                     .Description = "点击引擎按钮开启",
                     .Types = TT::Arrow_EngineButton,
                     .SelectedFocusType = FT::HorizontalArrow});
        return;
      }
      // A plane that has been off the ground for a second passes as well, so a player who is
      // already flying is not held at the engine hint.
      AdvanceWhen(fm.IsEngineStarted || fm.TimeOffGround >= 1);
      break;
    case 2:
      if (ShowWhen(0.5f, with(hand(TT::Hand_ThrottleBottom, TT::Hand_ThrottleTop, true), "[FF8800]拉起中间的油门[-]",
                              "将油门滑到中间点！ 这将使我们能够在地面上保持对飞机的控制.")))
        return;
      // HideMessage is called only once the condition holds, and its result guards the throttle
      // changes so they are tied to a hide that went through. A throttle at 0.7 is brought back to
      // 0.5 and locked; a plane already airborne at 0.3 keeps its 0.3 but is locked too.
      if ((Throttle() >= 0.5f || fm.TimeOffGround >= 1) && HideMessage(1, true)) {
        if (Throttle() >= 0.5f) SetThrottle(0.5f);
        LockThrottle(true);
      }
      break;
    case 3:
      // Step 1's taxi note goes 5 s after the throttle hint.
      if (Due(5)) HideMessage(0, true);
      break;
    case 4:
      // Lifts the lock set in stage 2 under the same Due test that brings up the message. It must
      // come first: with the throttle still locked the player could not follow the hint down to
      // 0.05, and once the message is active Due no longer holds.
      if (Due(0.5f)) LockThrottle(false);
      if (!ShowWhen(0.5f, with(hand(TT::Hand_ThrottleTop, TT::Hand_ThrottleBottom, true), "[FF8800]减少油门[-]",
                               "很棒!减少油门来停止飞机.")))
        AdvanceWhen(Throttle() <= 0.05f);
      break;
    case 5:
      if (!ShowWhen(0.5f, {.Heading = "[FF8800]点击倒退开关[-]",
                           .Description = "这是倒档开关，点击它可以在倒档和前进档之间切换!",
                           .Types = TT::Light_DrivingGearButton,
                           .SelectedFocusType = FT::LightCircle,
                           .PauseWhileActive = true}))
        AdvanceWhen(!fm.IsDrivingGearForward);
      break;
    case 6:
      if (ShowWhen(0.5f, with(hand(TT::Hand_ThrottleBottom, TT::Hand_ThrottleTop, true), "[FF8800]将油门升至最大[-]",
                              "将油门滑到最大！ 将飞机倒回我们出发的地方!.")))
        return;
      // From 0.8 up the throttle is pushed to the full 1 and locked, so the plane backs up under
      // full power until stage 7 releases it, no sooner than 4.5 s on the message timer. As in
      // stage 2, a true result from HideMessage guards both changes.
      if (Throttle() >= 0.8f && HideMessage(1, true)) {
        SetThrottle(1);
        LockThrottle(true);
      }
      break;
    case 7:
      // Has to run before the message goes up, for the same reason as in stage 4: the step cannot
      // end unless the lever can be pulled down to 0.05.
      if (Due(4.5f)) LockThrottle(false);
      if (ShowWhen(4.5f, with(hand(TT::Hand_ThrottleTop, TT::Hand_ThrottleBottom, true), "[FF8800]减少油门[-]",
                              "着陆后错过跑道或需要在起飞前移动飞机时反转!")))
        return;
      // Any rest of thrust is taken off, for example 0.04 becomes 0, so the plane is not still
      // being driven when the gear is switched. No lock is set this time, since the player needs
      // the lever for the take-off.
      if (Throttle() <= 0.05f && HideMessage(1, true)) SetThrottle(0);
      break;
    case 8:
      if (!ShowWhen(1, {.Heading = "[FF8800]切换回前进档[-]",
                        .Description = "您已经学习了倒车的基础知识，切换回前进档然后起飞!",
                        .Types = TT::Light_DrivingGearButton,
                        .SelectedFocusType = FT::LightCircle,
                        .PauseWhileActive = true}))
        AdvanceWhen(fm.IsDrivingGearForward);
      break;
    case 9:
      if (!ShowWhen(1, with(hand(TT::Hand_ThrottleBottom, TT::Hand_ThrottleTop, true), "[FF8800]从跑道起飞![-]",
                            "将油门调到最大!")))
        AdvanceWhen(Throttle() >= 0.8f);
      break;
    case 10:
      // Stages 10 and 11 are the replay's short start: engine, then throttle. Their hints do not
      // pause the game, while those of the first run do.
      if (!ShowWhen(2, {.Heading = "[FF8800]启动发动机[-]",
                        .Description = "轻按发动机启动开关",
                        .Types = TT::Arrow_EngineButton,
                        .SelectedFocusType = FT::HorizontalArrow}))
        AdvanceWhen(fm.IsEngineStarted);
      break;
    case 11:
      if (!ShowWhen(2, with(hand(TT::Hand_ThrottleBottom, TT::Hand_ThrottleTop, false), "[FF8800]从跑道起飞![-]",
                            "将油门调到最大!")))
        AdvanceWhen(Throttle() >= 0.8f);
      break;
    case 12:
      // Set on reaching this stage and not at the end of the flight. A first run that stops
      // earlier leaves the flag down and gets the reversing steps again. Raising it here cannot
      // disturb the skip test, because the stages it looks at are already behind.
      HasCompletedReverseTutorial = true;
      ControlStep(1, "[FF8800]向后倾斜您的设备![-]", "保持您的设备向后倾斜，直到您的飞机离开地面!",
                  "[FF8800]拉回操纵杆![-]", "保持操纵杆下拉，直到您的飞机升离地面!", TT::Hand_JoystickBottom, -1, 0);
      break;
    // Stages from 13 on are handled by a second switch that reads TutorialStage afresh; past 20 it
    // does nothing.
    default: FurtherTrainingInFlight(); break;
  }
}

void TutorialManager::FurtherTrainingInFlight() {
  FlightManager& fm = Flight();
  switch (TutorialStage) {
    case 13:
      ShowWhen(0.5f, {.Heading = "[FF8800]跟随您的 GPS![-]",
                      .Description = "跟随您的 GPS 到达目的地并安全降落在机场!",
                      .Types = TT::Arrow_Minimap,
                      .SelectedFocusType = FT::VerticalArrow,
                      .AutoHideTime = 4});
      break;
    case 14:
      // Held back beyond 20000, with the same two ways to end as stage 8 of BasicTraining: low
      // enough after 7 s, or within 7000.
      if (fm.DistanceFromDest > 20000 ||
          !ShowWhen(1, {.Heading = "[FF8800]目标高度![-]",
                        .Description = "我们很快就会着陆，请确保您的 [FF0000]海拔 低于1000英尺[-]!",
                        .Types = TT::Arrow_Altimeter,
                        .SelectedFocusType = FT::HorizontalArrow}))
        AdvanceWhen((TimeSinceLastTutorialMessage >= 7 && fm.Altitude <= 1000) || fm.DistanceFromDest <= 7000);
      break;
    case 15:
      // If the altitude ended the step before at, say, 15000, the stage waits here until 9000. If
      // the distance ended it at 7000, this test already holds and only the 1 s wait remains.
      if (fm.DistanceFromDest <= 9000)
        ShowWhen(1, {.Heading = "[FF8800]准备着陆![-]",
                     .Description = "您快到达目的地了，应该能够看到着陆灯，将飞机与灯对齐以使着陆更容易!",
                     .AutoHideTime = 4});
      break;
    case 16: DoubleSpeedReminder("以双倍时间进行飞行时着陆非常困难，请考虑将时间恢复到正常速度!"); break;
    case 17:
      // Ends at 0.3 or less, where BasicTraining asks for 0.05, so some power may stay on during
      // this approach.
      if (!ShowWhen(1, {.Heading = "[FF8800]减少油门![-]",
                        .Description = "立即减少油门以安全着陆!",
                        .Types = TT::Hand_ThrottleTop,
                        .SelectedFocusType = FT::HandPointer,
                        .TypeTo = TT::Hand_ThrottleBottom,
                        .TweenDuration = 2,
                        .PauseWhileActive = true}))
        AdvanceWhen(Throttle() <= 0.3f);
      break;
    case 18:
      // Two things can end this lesson: an altitude of 250 or less, or the 6 s auto-hide,
      // whichever comes first. The BasicTraining version has only the altitude.
      ControlStep(1, "[FF8800]慢慢降低高度![-]", "[FF0000]缓慢[-] 降低高度降落在跑道上而不会撞到地面!",
                  "[FF8800]慢慢降低高度![-]", "[FF0000]缓慢[-] 降低高度降落在跑道上而不会撞到地面!",
                  TT::Hand_JoystickTop, 250, 6);
      break;
    case 19:
      // Uses box 0 but is not a tap step: WaitingForTap is left alone and the 8 s auto-hide ends
      // it.
      ShowWhen(0.5f, {.Heading = "[FF8800]从天而降?[-]",
                      .Description = "如果你离跑道很远，不要让你的速度太低！ 保持在绿色区域，否则你会开始快速失去高度!",
                      .MessageBoxID = 0,
                      .Types = TT::Arrow_Speedometer,
                      .SelectedFocusType = FT::HorizontalArrow,
                      .AutoHideTime = 8});
      break;
    case 20:
      ShowWhen(3,
               {.Heading = "[FF8800]停在跑道上![-]", .Description = "将飞机停在跑道上以结束飞行!", .AutoHideTime = 5});
      break;
    default: break;
  }
}

void TutorialManager::SupplyDrop() {
  FlightManager& fm = Flight();
  // Without a JeepDropManager this stays false, so step 10 sees no drop, while step 11 and step 12
  // take the drop as finished.
  const bool dropping = JeepDropManager::Instance && JeepDropManager::Instance->IsJeepDropping;
  switch (TutorialStage) {
    case 0: {
      // Keeps the whole setup below to the one frame on which the briefing goes up. The same guard
      // opens the first step of the other levels that rearrange their goals.
      if (!Due(0)) break;
      GameObject* home = Goal(0);
      GameObject* zone = Goal(1);
      // The briefing needs both goals, since one is hidden and the other becomes the target. If
      // either is missing the step is logged and passed over, and the later steps still run.
      if (!home || !zone) {
        Log::Error("Level 3 is missing goal 0 or 1: its briefing is passed over");
        AdvanceStage();
        break;
      }
      ClearMarkers(M::MarkerType::LandingZone);
      SetParentActive(home, false);
      // The level's own goals wait under inactive holders: the drop zone is there from the start.
      SetParentActive(zone, true);
      // Aims the flight at the drop zone in place of the airport. The distance limits in steps 9
      // and 10, 7000 and 1500, are meant from there; LeadToGoalZero turns the target back to home
      // in step 12.
      fm.CurrentTargetDestination = zone->GetTransform().Position();
      TapStep(0, "[FF8800]黄金任务![-]", "这是一个特殊的任务，完成它将解锁下一层挑战!\n[FF0000]点击继续![-]");
      RefreshFlares();
      break;
    }
    case 1:
      ShowWhen(
          0.2f,
          {.Heading = "[FF8800]空投[-]", .Description = "你的任务是向附近的军事总部空投一些补给!", .AutoHideTime = 5});
      break;
    case 2:
      ShowWhen(0.5f, {.Heading = "[FF8800]空中的更多细节![-]",
                      .Description = "像往常一样起飞，您将在空中获得更多详细信息![-]",
                      .AutoHideTime = 5});
      break;
    case 3: {
      // The wait is tested before the marker is made, with the same 0.5 s that ShowWhen uses
      // below. Otherwise a new marker would be created on each frame until the message came up.
      if (fm.TimeOffGround < 5 || !Due(0.5f)) break;
      GameObject* zone = Goal(1);
      if (!zone) {
        AdvanceStage();
        break;
      }
      Mark(M::MarkerType::Waypoint, M::MarkerSprites::Waypoint, zone->GetTransform().Position(), kGreen);
      ShowWhen(0.5f, {.Heading = "[FF8800]跟随您的 GPS![-]",
                      .Description = "我们刚刚用绿色标记标记了您的 GPS 以显示军事总部!",
                      .Types = TT::Light_Minimap,
                      .SelectedFocusType = FT::LightCircle,
                      .AutoHideTime = 6,
                      .PauseWhileActive = true});
      break;
    }
    case 4:
      TapStep(0.5f, "[FF8800]先进的油门控制![-]",
              "多引擎飞机可以分别控制左右引擎； 对快速转动飞机很有用！\n[FF0000]点击继续![-]", true);
      break;
    case 5:
      // Ends as soon as the two levers are no longer joined, however small the split; the step
      // after it waits for them to be joined again.
      if (!ShowWhen(0.25f, {.Heading = "[FF8800]降低右油门![-]",
                            .Description = "通过拖动它的边缘来拆分油门!",
                            .Types = TT::Hand_ThrottleRightTop,
                            .SelectedFocusType = FT::HandPointer,
                            .TypeTo = TT::Hand_ThrottleRightMid,
                            .PauseWhileActive = true}))
        AdvanceWhen(!ThrottlesJoined());
      break;
    case 6:
      if (!ShowWhen(1, {.Heading = "[FF8800]将油门重新合并在一起![-]",
                        .Description = "将油门杆拖动到与另一个相同的级别，它们会自动合并!",
                        .Types = TT::Hand_ThrottleRightMid,
                        .SelectedFocusType = FT::HandPointer,
                        .TypeTo = TT::Hand_ThrottleRightTop,
                        .PauseWhileActive = true}))
        AdvanceWhen(ThrottlesJoined());
      break;
    default: SupplyDropApproach(dropping); break;
  }
}

void TutorialManager::SupplyDropApproach(bool dropping) {
  FlightManager& fm = Flight();
  switch (TutorialStage) {
    case 7:
      ShowWhen(0.5f, {.Heading = "[FF8800]小心别滚![-]",
                      .Description = "分开油门有助于转弯，但要小心不要在翻滚过程中失去对飞机的控制!",
                      .AutoHideTime = 6});
      break;
    case 8:
      ShowWhen(0.5f, {.Heading = "[FF8800]靠近点![-]",
                      .Description = "随着您越来越近，我们会为您提供有关您的任务的更多信息！ （跟随 GPS 上的绿色箭头）",
                      .AutoHideTime = 5});
      break;
    case 9:
      if (fm.DistanceFromDest <= 7000)
        ShowWhen(0.5f, {.Heading = "[FF8800]寻找耀斑![-]",
                        .Description = "可以很容易地从耀斑中发现下落区，寻找烟雾来帮助您发现下落区!",
                        .AutoHideTime = 6});
      break;
    case 10:
      // Beyond 1500 the hint is held back, but the drop is still tested, so a player who releases
      // early is not ignored. Once the hint is up, only the drop ends it.
      if (fm.DistanceFromDest > 1500 ||
          !ShowWhen(0.5f, {.Heading = "[FF8800]准备放货![-]",
                           .Description = "你即将飞越降落区！ 在降落区上方轻按舱口释放开关以释放货物!",
                           .Types = TT::Arrow_SpecialButton,
                           .SelectedFocusType = FT::HorizontalArrow}))
        AdvanceWhen(dropping);
      break;
    case 11:
      // The message has no auto-hide, so it stays up for as long as the load is falling.
      if (!ShowWhen(0.5f, {.Heading = "[FF8800]货物掉落![-]", .Description = "等货物到岸，我们会给你一个着陆目的地."}))
        AdvanceWhen(!dropping);
      break;
    case 12: {
      // Waits for the load to land and for the last message to clear. Without the IsTutorialActive
      // test LeadToGoalZero would run again on each frame the new message is up, and
      // ActiveLevelStage would keep climbing.
      if (dropping || IsTutorialActive) break;
      GameObject* home = Goal(0);
      if (!home) {
        AdvanceStage();
        break;
      }
      LeadToGoalZero(*home);
      ShowWhen(0, {.Heading = "[FF8800]供应品已交付![-]",
                   .Description = "按照 GPS 上的白色箭头返回机场降落!",
                   .Types = TT::Light_Minimap,
                   .SelectedFocusType = FT::LightCircle,
                   .AutoHideTime = 3,
                   .PauseWhileActive = true});
      // Follows LeadToGoalZero, which has just switched the holder of goal 0 back on.
      RefreshFlares();
      break;
    }
    default: break;
  }
}

void TutorialManager::FireFighting() {
  switch (TutorialStage) {
    case 0: {
      if (!Due(0)) break;
      ClearMarkers(M::MarkerType::LandingZone);
      LevelManager* lm = LevelManager::Instance;
      // The level ID is used directly as the index, here 7, and at() throws if there is no such
      // entry. This level hides the first destination airport itself, where the others switch off
      // the holder above goal 0.
      const auto& destinations = lm->Levels.at(static_cast<size_t>(lm->ActiveLevelID)).DestinationAirport;
      if (!destinations.empty())
        if (GameObject* airport = destinations.front().Obj.Get()) airport->SetActive(false);
      TapStep(0, "[FF8800]火灾![-]",
              "飞行员这是紧急情况！ 整个城市发生了几起火灾，你是我们唯一可用的飞行员!\n[FF0000]点击继续![-]");
      RefreshFlares();
      break;
    }
    case 1:
      ShowWhen(0.2f, {.Heading = "[FF8800]喷水[-]",
                      .Description = "你可以通过点击这个按钮来切换飞机的水管!",
                      .Types = TT::Arrow_SpecialButton,
                      .SelectedFocusType = FT::HorizontalArrow,
                      .AutoHideTime = 5});
      break;
    case 2:
      ShowWhen(0.5f, {.Heading = "[FF8800]加油![-]",
                      .Description = "如果你的水用完了，你需要飞到海里补充![-]",
                      .AutoHideTime = 5});
      break;
    default: break;
  }
}

void TutorialManager::PassengerHops() {
  FlightManager& fm = Flight();
  switch (TutorialStage) {
    case 0:
      TapStep(0, "[FF8800]无限次飞行?![-]",
              "飞行员，你必须快速行动！ 在机场之间运送乘客，每次成功的飞行都会奖励额外的时间和金钱.\n[FF0000]完成 3 "
              "次飞行以解锁下一组任务!\n点击继续![-]");
      break;
    case 1:
      // The parking hint needs a plane that is in the landing zone and not crashed, after 3 s on
      // the message timer. On the frame it goes up the break skips the speed test, so a plane that
      // has already stopped still gets the message before it is asked to hide.
      if (fm.IsInLandingZone && !fm.IsCrashed &&
          ShowWhen(
              3, {.Heading = "[FF8800]停在跑道上![-]", .Description = "将飞机停在跑道上卸下乘客.", .AutoHideTime = 6}))
        break;
      AdvanceWhen(Speed() <= 1);
      break;
    case 2:
      // Speed and crash are tested again here, so a plane that has rolled on or crashed since the
      // last step gets no word of success, and the stage waits.
      if (Speed() <= 1 && !fm.IsCrashed)
        ShowWhen(0, {.Heading = "[FF8800]成功![-]",
                     .Description = "您的下一个目的地现在会显示在您的 GPS 上!",
                     .AutoHideTime = 3});
      break;
    case 3:
      ShowWhen(0.5f, {.Heading = "[FF8800]跑道间隙?[-]",
                      .Description = "将您的飞机倒转至更好的位置，以便您有足够的跑道起飞!",
                      .AutoHideTime = 6});
      break;
    case 4:
      // The hints come again for every flight between airports.
      TutorialStage = 1;
      // Starts the timer afresh along with the loop, so the 3 s wait of stage 1 counts from here.
      // The steps run 1, 2, 3, 4 and back to 1; the opening at stage 0 is not shown again.
      TimeSinceLastTutorialMessage = 0;
      break;
    default: break;
  }
}

void TutorialManager::SeaplanePickUp() {
  FlightManager& fm = Flight();
  switch (TutorialStage) {
    case 0: {
      if (!Due(0)) break;
      GameObject* home = Goal(0);
      GameObject* boat = Goal(1);
      // Goals 0 and 1 are required, or the briefing is logged and passed over. Goal 2 is optional:
      // a null one is ignored both here and at the pick-up.
      if (!home || !boat) {
        Log::Error("Level 15 is missing goal 0 or 1: its briefing is passed over");
        AdvanceStage();
        break;
      }
      ClearMarkers(M::MarkerType::LandingZone);
      SetParentActive(home, false);
      // The boat and the raft beside it are afloat from the start (their holders wait inactive).
      SetParentActive(boat, true);
      SetParentActive(Goal(2), true);
      // Turns the target to the boat, which is what the distance tests of step 2 rely on when they
      // look for 1000 and then 100.
      fm.CurrentTargetDestination = boat->GetTransform().Position();
      Mark(M::MarkerType::Waypoint, M::MarkerSprites::Waypoint, boat->GetTransform().Position(), kGreen);
      TapStep(0, "[FF8800]水上飞机皮卡![-]",
              "有人在海上点燃了火炬，去检查发生了什么并带回所有乘客!\n[FF0000]点击继续![-]");
      RefreshFlares();
      break;
    }
    case 1:
      ShowWhen(0.2f, {.Heading = "[FF8800]水上着陆[-]",
                      .Description = "水上飞机可以安全地降落在水上。 确保降低速度并轻轻降低高度，否则你会坠毁!",
                      .AutoHideTime = 5});
      break;
    case 2:
      // The hint comes up within 1000, and the break leaves the stop test for a later frame. The
      // message has no auto-hide, so it stays until the plane has stopped close enough.
      if (fm.DistanceFromDest <= 1000 &&
          ShowWhen(0.5f, {.Heading = "[FF8800]停在船附近[-]", .Description = "将飞机停在船附近接乘客!"}))
        break;
      // HideMessage stands last so that it is called only for a plane that is both slow and near:
      // a speed of 0.5 at a distance of 80 passes, the same speed at 150 does not. Its result
      // guards the pick-up, which must count once, since ActiveLevelStage goes up by one.
      if (Speed() <= 1 && fm.DistanceFromDest <= 100 && HideMessage(1, true)) {
        GameObject* passengers = Goal(2);
        // Switches off the goal object itself and leaves its holder active, unlike the setup in
        // stage 0, which works on the holders.
        if (passengers) passengers->SetActive(false);
        if (LevelManager::Instance) ++LevelManager::Instance->ActiveLevelStage;
      }
      break;
    case 3: {
      // One test covers the whole step, so the message below can go straight to ShowMessage. While
      // that message stays up Due is false, which keeps LeadToGoalZero from running a second time.
      if (!Due(0.5f)) break;
      GameObject* home = Goal(0);
      if (!home) {
        AdvanceStage();
        break;
      }
      LeadToGoalZero(*home);
      ShowMessage({.Heading = "[FF8800]乘客获救![-]", .Description = "将乘客带回着陆，跟随您的 GPS!"});
      // The message stays until the level ends; nothing moves the step on.
      RefreshFlares();
      break;
    }
    default: break;
  }
}

}  // namespace tv
