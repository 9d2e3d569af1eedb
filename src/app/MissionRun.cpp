/*
 * Flies a mission headless from a written plan of flights and reports the outcome as "name: value"
 * lines. FlyMission installs the store, seeds the random numbers, brings the game up and hands it
 * to a Runner. For each planned flight the Runner waits for the controls, lets a pilot fly through
 * Fly until the flight is won, lost or left, and then does what the plan asks in After. Time moves
 * only through Step, so every wait and tap runs real game frames. A wait that runs out throws
 * Stuck, which Run turns into an error line and status 3.
 */
#include "app/MissionRun.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

#include "app/GameRun.h"
#include "app/HudRun.h"
#include "app/MissionRunExtras.h"
#include "autopilot/MissionPilot.h"
#include "content/scene/GameScene.h"
#include "flight/FlightHandler.h"
#include "flight/FlightManager.h"
#include "flight/InputManager.h"
#include "flight/ThrottleStateHandler.h"
#include "missions/BriefScreenManager.h"
#include "missions/LevelDataHandler.h"
#include "missions/LevelManager.h"
#include "missions/ScoreJudgement.h"
#include "persistence/SaveDataManager.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/core/Mathf.h"
#include "platform/core/Random.h"
#include "platform/input/InputSystem.h"
#include "platform/loop/Engine.h"
#include "platform/loop/Time.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"
#include "platform/storage/MemoryPreferenceStore.h"
#include "platform/storage/Preferences.h"
#include "platform/widgets/ScrollBar.h"
#include "platform/widgets/TouchArea.h"
#include "platform/widgets/UiRoot.h"
#include "roster/PlaneManager.h"
#include "shell/GameManager.h"
#include "shell/TimerManager.h"
#include "ui/MenuButtonHandler.h"
#include "ui/MenuScreenManager.h"
#include "ui/MessagePopupHandler.h"
#include "ui/QuestionPopupManager.h"
#include "world/SkyboxManager.h"

namespace tv {

namespace {
using States = LevelManager::PlayerLevelStates;
using Screens = MenuScreenManager::ScreenNames;
using P = PlannedFlight::Pilots;
using A = PlannedFlight::Afters;

// Each frame advances the same step, so the game's time does not depend on how fast the machine
// is.
constexpr double kFrameTime = 1.0 / 60.0;
constexpr double kFlightLimit = 30 * 60;  // game seconds a flight may last
constexpr double kWaitLimit = 120;        // for a screen, a button or a question to come

// The plan cannot go on: the message for "error: ...", exit 3.
struct Stuck {
  std::string Why;
};

const char* FailureName(LevelManager::FailureReason r) {
  switch (r) {
    case LevelManager::FailureReason::Unknown: return "Unknown";
    case LevelManager::FailureReason::Crashed: return "Crashed";
    case LevelManager::FailureReason::TimeUp: return "TimeUp";
    case LevelManager::FailureReason::OutOfBounds: return "OutOfBounds";
    case LevelManager::FailureReason::JeepMissed: return "JeepMissed";
    case LevelManager::FailureReason::ShotDown: return "ShotDown";
  }
  return "Unknown";
}

// These names go into the report's level_state line; a value outside the enum gives "?".
const char* StateName(States s) {
  switch (s) {
    case States::Menu: return "Menu";
    case States::PlaneSelection: return "PlaneSelection";
    case States::Loading: return "Loading";
    case States::Ingame: return "Ingame";
    case States::Win: return "Win";
    case States::Fail: return "Fail";
  }
  return "?";
}

// A comment without its colour mark-up.
std::string Plain(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '[') {
      const size_t end = text.find(']', i);
      // Only short tags go, with the closing bracket at most nine places on: "[FF0000]Late[-]"
      // becomes "Late". A longer bracketed text, or a bracket that is never closed, is kept as it
      // is.
      if (end != std::string::npos && end - i <= 9) {
        // Left on the closing bracket; the loop's own step then moves past it.
        i = end;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

// Result becomes "won", "failed", "crashed" or "quit". Completion is filled in only for a win, and
// Reason counts only when Failed is set, which a crash does too.
struct FlightResult {
  std::string Result = "none";
  LevelManager::FailureReason Reason = LevelManager::FailureReason::Unknown;
  bool Failed = false;
  LevelManager::CompletionRecord Completion;
  int Airports = 0;
};

// The game scene run headless, played only through what a player touches.
class Runner {
 public:
  Runner(Engine& engine, InputSystem& input, const AppOptions& o, const GameContent& content)
      : engine_(engine), input_(input), o_(o), content_(content) {}

  int Run();

 private:
  Scene& GetScene() { return engine_.GetScene(); }
  void Step() {
    engine_.RunFrame(kFrameTime);
    if (Hud) Hud->AfterFrame();
    // Game time, not frame time: at a time scale of 2 a frame adds a thirtieth of a second, at 0
    // nothing.
    simSeconds_ += kFrameTime * Time::TimeScale();
    wallFrames_ += 1;
  }
  template <class Pred>
  void WaitFor(Pred done, const std::string& what, double limit = kWaitLimit) {
    // The test comes before the step, so a condition that already holds costs no frame. The limit
    // counts unscaled frame time, so a paused game still reaches it: 120 seconds are about 7200
    // frames. Frames stepped inside the condition itself are not counted.
    for (double t = 0; !done(); t += kFrameTime) {
      if (t > limit) throw Stuck{what + " never came"};
      Step();
    }
  }
  // Null when there is no screen manager or no such entry; Find takes that null and finds nothing.
  GameObject* Screen(Screens s) const {
    MenuScreenManager* m = MenuScreenManager::Instance;
    const size_t i = static_cast<size_t>(s);
    return m && i < m->ScreenObjects.size() ? m->ScreenObjects[i].Get() : nullptr;
  }
  bool IsOpen(Screens s) const { return MenuScreenManager::Instance && MenuScreenManager::Instance->IsScreenOpen(s); }
  GameObject* Find(GameObject* under, const std::string& name) const;
  void Tap(GameObject& button);
  void TapOn(GameObject* under, const std::string& name, const std::string& what);
  void PressCockpit(MenuButtonHandler::ButtonAction action);
  Autopilot::Controls Hands();
  void ClosePopups();

  std::string Enter();
  void RequestDepartureTime(const LevelManager& lm, int level);
  void WaitForFlight();
  FlightResult Fly(const PlannedFlight& f);
  void Quit();
  void After(const PlannedFlight& f, const FlightResult& r, bool more);
  void Report(const FlightResult& last, const std::string& result);
  void Print(std::string text) { out_.push_back(std::move(text)); }

 public:
  std::vector<std::string> out_;
  // May stay null; Step then runs frames without the display's extras.
  HudRunExtras* Hud = nullptr;

 private:
  Engine& engine_;
  InputSystem& input_;
  const AppOptions& o_;
  const GameContent& content_;
  double simSeconds_ = 0;
  long wallFrames_ = 0;
  int flights_ = 0;
  MissionRunExtras extras_;
};

// Searches depth first and never returns the starting object itself. A match must be active in the
// hierarchy, so a hidden button counts as not there and TapOn keeps waiting for it.
GameObject* Runner::Find(GameObject* under, const std::string& name) const {
  if (!under) return nullptr;
  for (Transform* child : under->GetTransform().Children()) {
    GameObject& c = child->GetGameObject();
    if (c.Name() == name && c.ActiveInHierarchy()) return &c;
    if (GameObject* found = Find(&c, name)) return found;
  }
  return nullptr;
}

void Runner::Tap(GameObject& button) {
  auto* area = button.GetComponent<TouchArea>();
  UiRoot* root = UiRoot::Of(button.GetTransform());
  // Throws at once instead of waiting: an object without a touch area or outside a UI root has no
  // point to press.
  if (!area || !root) throw Stuck{"the button " + button.Name() + " cannot be touched"};
  const auto c = area->WorldCorners();
  // The middle of two opposite corners is the centre of the area, here turned from UI space into
  // the screen position the input expects.
  const Vector2 at = root->WorldToScreen((c[0] + c[2]) * 0.5f);
  input_.InjectPointer(7, Touch::TouchPhase::Began, at);
  // A frame runs between press and release so that the UI sees the finger down before it lifts.
  // Both events carry the same pointer number, and a tap costs two frames of game time.
  Step();
  input_.InjectPointer(7, Touch::TouchPhase::Ended, at);
  Step();
}

// Waits for the button to show, then taps it. The caller picks the container before the wait
// begins, so only the child can appear during it; with a null container the wait runs to its limit
// and throws.
void Runner::TapOn(GameObject* under, const std::string& name, const std::string& what) {
  GameObject* b = nullptr;
  WaitFor([&] { return (b = Find(under, name)) != nullptr; }, what);
  Tap(*b);
}

// Calls the handler directly, without a pointer and without running a frame, so the caller decides
// when time moves on. Only the first button with the action is pressed, and when none matches
// nothing happens.
void Runner::PressCockpit(MenuButtonHandler::ButtonAction action) {
  GameObject* hud = Screen(Screens::Ingame);
  for (MenuButtonHandler* b :
       hud ? hud->GetComponentsInChildren<MenuButtonHandler>() : std::vector<MenuButtonHandler*>{})
    if (b->CurrentButtonAction == action) {
      // The cockpit's buttons act on the press (and some again on the release).
      b->OnPress(true);
      b->OnPress(false);
      return;
    }
}

// Builds the controls the autopilot flies with. Throttle and buttons stick look up their Instance
// on each call and do nothing when it is null; the callbacks that hold this must not outlive the
// runner.
Autopilot::Controls Runner::Hands() {
  Autopilot::Controls c;
  c.PressEngine = [this] { PressCockpit(MenuButtonHandler::ButtonAction::EngineToggle); };
  c.PressGear = [this] { PressCockpit(MenuButtonHandler::ButtonAction::LandingGearToggle); };
  c.SetThrottle = [](float v) {
    ThrottleStateHandler* levers = ThrottleStateHandler::Instance;
    if (ScrollBar* middle = levers ? levers->MiddleThrottle.Get() : nullptr) middle->SetValue(v);
  };
  if (o_.Controls == "tilt") {
    // The phone tilted the way the stick would be pushed, from flat on its back (the reading
    // the flight calibrated to at its start).
    c.SetStick = [this](float x, float y) {
      // Full stick reads as half of gravity sideways and a quarter lengthwise; anything beyond -1
      // to 1 is cut off first.
      const float ax = Mathf::Clamp(x, -1, 1) * 0.5f, ay = Mathf::Clamp(y, -1, 1) * 0.25f;
      // The third part completes a reading of length one. Stick (1, 0) gives 0.5 across and about
      // -0.87 down, and a centred stick gives (0, 0, -1), the flat reading that Run sets before
      // the flight.
      input_.SetAcceleration({ax, ay, -std::sqrt(std::fmax(0.0f, 1 - ax * ax - ay * ay))});
    };
    return c;
  }
  c.SetStick = [](float x, float y) {
    if (InputManager* stick = InputManager::Instance) {
      stick->SetAxis("Horizontal", x);
      stick->SetAxis("Vertical", y);
    }
  };
  return c;
}

// Notices are read and tapped away, as a player does.
void Runner::ClosePopups() {
  // Closes at most one notice per call, and the tap itself runs two frames. Fly and WaitForFlight
  // call it again and again, so notices that follow one another are cleared in turn.
  MessagePopupHandler* popup = MessagePopupHandler::Instance;
  if (popup && popup->IsShowing())
    if (GameObject* backdrop = Find(popup->MessageContainer.Get(), "Backdrop")) Tap(*backdrop);
}

// The runner skips the briefing, which sets the departure hour: it composes the same briefing for
// the hour. Its own draw: the shared random's sequence, which the flights depend on, stays as it was.
void Runner::RequestDepartureTime(const LevelManager& lm, int level) {
  SkyboxManager* sky = SkyboxManager::Instance;
  // Without a sky manager or with a level outside the catalogue no hour is asked for, and the
  // mission goes on without it.
  if (!sky || level < 0 || level >= static_cast<int>(lm.Levels.size())) return;
  // With a seed the same level gets the same draw on each run; without one the clock decides.
  Random draw(o_.Seed >= 0 ? static_cast<uint32_t>(o_.Seed)
                           : static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
  const auto briefing =
      BriefScreenManager::Compose(lm.Levels[static_cast<size_t>(level)], lm.IsLevelFreeFlight(level), false, draw);
  sky->SetWantedTime(briefing.WantedTime);
}

// The play button on the plane select screen: the chosen aircraft, then the mission (or the
// training, for an aircraft that has not flown it).
std::string Runner::Enter() {
  PlaneManager* planes = PlaneManager::Instance;
  LevelManager* lm = LevelManager::Instance;
  const int level = o_.MissionLevel, plane = o_.Aircraft;
  // A player taps the play button once the screens have slid in.
  WaitFor([] { return !MenuScreenManager::Instance || !MenuScreenManager::Instance->IsTransitioning(); },
          "the menus at rest");
  // The level is chosen before the aircraft, and notices are tapped away before the mission is
  // prepared.
  lm->SetActiveLevelID(level);
  lm->SetLevelState(States::PlaneSelection);
  planes->SelectPlane(plane, true);
  ClosePopups();
  // Run marks the aircraft as trained unless AsIs is set or the level is 0, so the training branch
  // is reached mainly in those two cases.
  if (planes->HasCompletedTraining(plane)) {
    RequestDepartureTime(*lm, level);
    lm->PrepareMission(plane, level);
  } else
    lm->PrepareTrainingMission(plane);
  return "";
}

void Runner::WaitForFlight() {
  FlightManager* fm = FlightManager::Instance;
  LevelManager* lm = LevelManager::Instance;
  WaitFor(
      [&] {
        // The condition does work of its own: each check may close a notice or answer the control
        // question, and those taps step frames before the state is read.
        ClosePopups();
        if (IsOpen(Screens::ControlSelection))
          TapOn(Screen(Screens::ControlSelection), o_.Controls == "tilt" ? "Tilt Button" : "Buttons Button",
                "the control choice");
        // The cockpit's controls are on the head-up display, which comes in after the loading screen.
        const MenuScreenManager* screens = MenuScreenManager::Instance;
        // All of it must hold at once: the level running, the aircraft controllable and whole, the
        // control question gone and the flight display open and at rest. After a respawn or a
        // retry this is also what tells Fly that the next attempt can begin.
        return lm->ActiveLevelState == States::Ingame && fm->IsControllable && !fm->IsCrashed &&
               !IsOpen(Screens::ControlSelection) && IsOpen(Screens::Ingame) && screens && !screens->IsTransitioning();
      },
      "the flight");
}

// Pause, leave the level, and say yes.
void Runner::Quit() {
  // The key is held for one whole frame, so the game sees it go down and then up.
  input_.InjectKey(KeyCode::Escape, true);
  Step();
  input_.InjectKey(KeyCode::Escape, false);
  Step();
  TapOn(Screen(Screens::PauseScreen), "Quit Button", "the pause screen");
  QuestionPopupManager* question = QuestionPopupManager::Instance;
  // The question is tapped only once its "Yes" is active, so this also waits for the popup to come
  // in.
  TapOn(question->MessageContainer.Get(), "Yes", "the question to leave the level");
}

// Flies one planned flight from the moment the controls work until it is won, failed, crashed or
// left, and returns what After and Report need.
FlightResult Runner::Fly(const PlannedFlight& f) {
  FlightManager* fm = FlightManager::Instance;
  LevelManager* lm = LevelManager::Instance;
  SaveDataManager* sdm = SaveDataManager::Instance;
  WaitForFlight();
  ++flights_;
  // A win is recognised by this total going up, so it has to be read before the flight's first
  // frame.
  const int completed = sdm->PlayerAnalytics.TotalCompleted;
  // Every pilot but Leave and Crash gets the Land intent. Quit therefore flies like a landing
  // flight until the loop below cuts it off, and Idle gets no MissionPilot at all.
  const MissionPilot::Intents intent = f.Pilot == P::Leave   ? MissionPilot::Intents::Leave
                                       : f.Pilot == P::Crash ? MissionPilot::Intents::Crash
                                                             : MissionPilot::Intents::Land;
  std::optional<MissionPilot> pilot;
  if (f.Pilot != P::Idle) {
    pilot.emplace(*fm, Hands(), intent);
    pilot->Task = f.Task;
    pilot->TaskCount = f.TaskCount;
  }
  // What the extras may touch. TapNamed does not wait: it returns false when no active object has
  // the name, so the extras can simply ask again in a later frame.
  const MissionRunExtras::Hands hands{.Tap = [this](GameObject& o) { Tap(o); },
                                      .TapNamed =
                                          [this](GameObject* under, const std::string& name) {
                                            GameObject* o = Find(under, name);
                                            if (!o) return false;
                                            Tap(*o);
                                            return true;
                                          },
                                      .Press = [this](MenuButtonHandler::ButtonAction a) { PressCockpit(a); }};
  // The extras are given a pointer to the local pilot, so the matching End below has to run before
  // this function returns.
  extras_.Begin(f, pilot ? &*pilot : nullptr, hands);
  FlightResult r;
  bool quitting = false;
  for (double t = 0;; t += kFrameTime) {
    // A flight on a running mission timer is not stuck: the timer ends it (airport hopping adds
    // time at every stop and may outlast the limit).
    const TimerManager* timer = TimerManager::Instance;
    const bool timed = timer && timer->IsTimerRunning && timer->TimeRemaining > 0;
    // The limit counts this loop's frames at a sixtieth of a second each, 108000 in all, and
    // leaves out frames that taps run on their own.
    if (t > kFlightLimit && !timed) throw Stuck{"flight " + std::to_string(flights_) + " passed 30 game minutes"};
    Step();
    ClosePopups();
    // The outcomes are tested in a fixed order after each frame: a win first, then the fail state,
    // then a crash. The first that holds names the result.
    if (sdm->PlayerAnalytics.TotalCompleted > completed) {
      r.Result = "won";
      r.Completion = lm->LastCompletion;
      break;
    }
    if (lm->ActiveLevelState == States::Fail) {
      r.Result = "failed";
      r.Failed = true;
      r.Reason = lm->LastFailureReason;
      break;
    }
    // A crash ends the flight only once the level manager has also counted the failure, so the
    // reason is not read before that.
    if (fm->IsCrashed && lm->HasCountedFailureThisFlight) {
      r.Result = "crashed";
      r.Failed = true;
      r.Reason = lm->LastFailureReason;
      break;
    }
    // Extras and pilot act after the frame and after the outcome tests, so their inputs reach the
    // game in the next frame and a finished flight is not steered any more.
    const bool taskDone = extras_.Frame(f, hands);
    if (pilot) pilot->Update(static_cast<float>(kFrameTime));
    // Two ways to leave early: the extras report their task done, or a quitting pilot has been in
    // the air for 30 seconds.
    if ((taskDone || (f.Pilot == P::Quit && pilot && pilot->AirborneSeconds() >= 30)) && !quitting) {
      quitting = true;
      PressCockpit(MenuButtonHandler::ButtonAction::ToggleDoubleSpeed);
      Step();
      Quit();
      // The level select comes once the pause screen has come in and slid out with the flight.
      WaitFor(
          [&] {
            const MenuScreenManager* screens = MenuScreenManager::Instance;
            return lm->ActiveLevelState == States::Menu && (!screens || !screens->IsTransitioning());
          },
          "the menus");
      r.Result = "quit";
      break;
    }
  }
  extras_.End();
  r.Airports = lm->ActiveLevelStage;
  // A won ordinary flight counts one airport more than its stage: a win at stage 0 reports 1.
  // Hopping levels and flights that were not won report the stage as it is.
  if (r.Result == "won" && !lm->IsAirportHoppingLevel()) r.Airports += 1;
  return r;
}

// Carries out the action planned after a flight and leaves the game where the next Fly can pick it
// up. It throws Stuck when the action does not fit the result.
void Runner::After(const PlannedFlight& f, const FlightResult& r, bool more) {
  // After the last flight the game stays where it ended, unless the plan names an action: "land"
  // taps nothing more, while "land:menu" still goes to the menu.
  if (!f.AfterGiven && !more) return;
  const bool crashed = r.Result == "crashed";
  switch (f.After) {
    case A::Respawn:
      if (!crashed) throw Stuck{"there is no respawn after a flight that did not crash"};
      TapOn(Screen(Screens::Ingame), "Respawn Button", "the respawn button");
      break;
    case A::Retry:
      // The retry button sits in a different place for each result: the pause screen after a
      // crash, the pass screen after a win, and one of two fail screens after a failure. After a
      // quit there is none.
      if (crashed) {
        input_.InjectKey(KeyCode::Escape, true);
        Step();
        input_.InjectKey(KeyCode::Escape, false);
        Step();
        TapOn(Screen(Screens::PauseScreen), "Retry Button", "the pause screen");
      } else if (r.Result == "won") {
        TapOn(Screen(Screens::Pass), "Retry Button", "the pass screen");
      } else if (r.Result == "failed") {
        TapOn(Screen(IsOpen(Screens::TrainingFail) ? Screens::TrainingFail : Screens::Fail), "Retry Button",
              "the fail screen");
      } else {
        throw Stuck{"there is nothing to retry after leaving the level"};
      }
      break;
    case A::Skip: {
      QuestionPopupManager* question = QuestionPopupManager::Instance;
      WaitFor(
          [&] {
            // Only the question about skipping the level is answered with yes; while some other
            // question shows, the wait goes on until its limit.
            return question->IsShowing() &&
                   question->ActiveQuestion == QuestionPopupManager::QuestionTypes::AskSkipLevel;
          },
          "the question to skip the level");
      TapOn(question->MessageContainer.Get(), "Yes", "the skip question");
      break;
    }
    case A::Menu:
      // A crashed flight is left through the pause screen. After a quit the game is already at the
      // menus, so no button is tapped.
      if (crashed)
        Quit();
      else if (r.Result == "won" && IsOpen(Screens::Pass))
        TapOn(Screen(Screens::Pass), "Menu Button", "the pass screen");
      else if (r.Result == "failed" && IsOpen(Screens::Fail))
        TapOn(Screen(Screens::Fail), "Menu Button", "the fail screen");
      // The next flight starts again from the plane select step, but only if the plan has one.
      if (more) Enter();
      break;
  }
}

// Writes the closing lines. Score, stars and coins earned belong to the last flight and are 0
// unless it was won, while coins, attempts, fails and completed come from the saved record as it
// stands after the whole plan.
void Runner::Report(const FlightResult& last, const std::string& result) {
  LevelManager* lm = LevelManager::Instance;
  SaveDataManager* sdm = SaveDataManager::Instance;
  PlaneManager* planes = PlaneManager::Instance;
  const int level = o_.MissionLevel, plane = o_.Aircraft;
  const LevelDataStore& record = sdm->LevelInfo[static_cast<size_t>(level)];
  const LevelManager::CompletionRecord& c = last.Completion;
  const bool won = last.Result == "won";
  auto line = [this](const char* name, const std::string& value) { Print(std::string(name) + ": " + value); };
  line("level", std::to_string(level));
  line("aircraft", std::to_string(plane));
  line("result", result);
  line("failure_reason", last.Failed ? FailureName(last.Reason) : "None");
  line("score", Format::Float(won ? c.Score : 0));
  line("stars", std::to_string(won ? c.Stars : 0));
  line("new_stars", std::to_string(won ? c.NewStars : 0));
  line("bonus_star", Format::Bool(won && c.BonusStar));
  line("base_reward", std::to_string(won ? c.BaseReward : 0));
  line("reward_per_star", std::to_string(won ? c.RewardPerStar : 0));
  line("difficulty_bonus", std::to_string(won ? c.DifficultyBonus : 0));
  line("stage_bonus", std::to_string(won ? c.StageBonus : 0));
  line("coins_earned", std::to_string(won ? c.Amount : 0));
  line("coins", std::to_string(sdm->CoinInfo));
  line("airports_reached", std::to_string(last.Airports));
  TimerManager* timer = TimerManager::Instance;
  const auto& contents = content_.LevelContents;
  // The level may lie beyond the content's list or have no entry, and counts as untimed in both
  // cases.
  const bool timed = static_cast<size_t>(level) < contents.size() && contents[static_cast<size_t>(level)] &&
                     contents[static_cast<size_t>(level)]->IsLevelTimed;
  line("timed", Format::Bool(timed));
  // Rounded down to whole seconds: 12.9 left is reported as 12, and no timer as 0.
  line("time_remaining", std::to_string(timer ? static_cast<int>(std::floor(timer->TimeRemaining)) : 0));
  line("flights", std::to_string(flights_));
  line("attempts", std::to_string(record.TotalAttempts));
  line("fails", std::to_string(record.TotalFails));
  line("completed", Format::Bool(record.HasCompleted));
  line("trained", Format::Bool(planes->HasCompletedTraining(plane)));
  line("level_state", StateName(lm->ActiveLevelState));
  line("time_scale", Format::Float(Time::TimeScale()));
  MenuScreenManager* screens = MenuScreenManager::Instance;
  std::string top = "None";
  // The last of the active screens is the one reported; "None" stands for an empty list or no
  // manager.
  if (screens && !screens->ActiveScreens.empty())
    top = MenuScreenManager::ScreenName(screens->GetScreenName(screens->ActiveScreens.back().Get()));
  line("screen", top);
  line("sim_seconds", Format::OneDecimal(simSeconds_));
  // The passengers' comments are listed only after a win, one line each.
  if (won && ScoreJudgement::Instance)
    for (const std::string& comment : ScoreJudgement::Instance->PassengerFeedback) line("comment", Plain(comment));
  extras_.Report([this](const std::string& name, const std::string& value) { Print(name + ": " + value); });
}

// Checks the request, prepares the save, then flies the plan. Refusals return 2 before the game is
// changed, a plan that gets stuck returns 3, and 0 means the plan was carried out, even if its
// flights failed or crashed.
int Runner::Run() {
  LevelManager* lm = LevelManager::Instance;
  PlaneManager* planes = PlaneManager::Instance;
  SaveDataManager* sdm = SaveDataManager::Instance;
  const int level = o_.MissionLevel, plane = o_.Aircraft;
  if (level < 0 || level >= static_cast<int>(lm->Levels.size())) {
    Print("error: there is no level " + std::to_string(level));
    return 2;
  }
  // The training is always open (the intro's play button flies it). A level that waits only for
  // the one before it on an open page is flown: its icon is on the page the player sees, and
  // checks fly level 2 on a fresh save.
  const bool waitsOnPredecessor = !lm->IsPageLocked(lm->PageOf(level)) && !lm->IsLevelFreeFlight(level);
  // A locked level on an open page passes. One on a locked page, or a locked free flight, needs
  // the Unlocked option, and level 0 is not tested at all.
  if (level > 0 && lm->IsLevelLocked(level) && !waitsOnPredecessor && !o_.Unlocked) {
    Print("error: level " + std::to_string(level) + " is locked (--unlocked flies it anyway)");
    return 2;
  }
  if (plane < 0 || plane >= planes->TotalPlanes) {
    Print("error: there is no aircraft " + std::to_string(plane));
    return 2;
  }
  if (!planes->IsPlaneUsable(level, plane)) {
    Print("error: level " + std::to_string(level) + " does not allow aircraft " + std::to_string(plane));
    return 2;
  }
  // Not owning the aircraft is no refusal, unlike the tests above. This runs after all of them, so
  // a refused request leaves the save as it was.
  if (!planes->DoesOwnPlane(plane)) planes->SilentPurchaseMarkUsedPlane(plane);
  // Without this Enter would start the aircraft's training instead of the level asked for. Level 0
  // is left out because it is the training itself, and AsIs keeps the save as found.
  if (!o_.AsIs && level > 0) {
    sdm->PlaneInfo[static_cast<size_t>(plane)].HasCompletedTraining = true;
    sdm->SaveSingle(SaveDataTypes::SavedData_Plane);
  }
  // The phone lies flat until a tilting pilot holds it.
  if (o_.Controls == "tilt") input_.SetAcceleration({0, 0, -1});
  // The control scheme the player picked (asked on the first flight, else from the options).
  if (GameManager::Instance)
    GameManager::Instance->SetControlMethod(o_.Controls == "tilt" ? ControlModes::Accelerometer
                                                                  : ControlModes::Buttons);
  if (!o_.Difficulty.empty() && GameManager::Instance) {
    // Any text other than "easy" or "normal" selects Hard; an empty one leaves the saved
    // difficulty alone.
    const DifficultyLevels d = o_.Difficulty == "easy"     ? DifficultyLevels::Easy
                               : o_.Difficulty == "normal" ? DifficultyLevels::Normal
                                                           : DifficultyLevels::Hard;
    GameManager::Instance->SetDifficultyLevel(d, true);
  }
  std::vector<PlannedFlight> plan;
  ParseFlightPlan(o_.Flights, plan);
  try {
    Enter();
    FlightResult last;
    std::string result;
    for (size_t i = 0; i < plan.size(); ++i) {
      // One Fly and one After per planned flight. The line printed in between stays in the output
      // even if After gets stuck.
      last = Fly(plan[i]);
      const bool won = last.Result == "won";
      Print("flight " + std::to_string(flights_) + ": result=" + last.Result +
            " failure_reason=" + (last.Failed ? FailureName(last.Reason) : "None") +
            " stars=" + std::to_string(won ? last.Completion.Stars : 0) +
            " coins_earned=" + std::to_string(won ? last.Completion.Amount : 0) +
            " score=" + Format::Float(won ? last.Completion.Score : 0) + " airports=" + std::to_string(last.Airports));
      // The overall result is that of the last flight, or "skipped" when that flight's action was
      // to skip the level.
      result = last.Result;
      After(plan[i], last, i + 1 < plan.size());
      if (plan[i].AfterGiven && plan[i].After == A::Skip) result = "skipped";
    }
    // Let the last taps settle.
    for (int i = 0; i < 5; ++i) Step();
    Report(last, result);
  } catch (const Stuck& s) {
    // The flight lines printed so far are kept, but the closing report is not written.
    Print("error: " + s.Why);
    return 3;
  }
  return 0;
}
}  // namespace

// Reads items of the form pilot[:action] separated by commas and returns "" or the refusal.
// "land:retry,quit" gives two flights, a landing followed by a retry and a quit without an action.
// On a refusal out holds the items read before it.
std::string ParseFlightPlan(const std::string& text, std::vector<PlannedFlight>& out) {
  out.clear();
  size_t start = 0;
  // Runs while start is at most the length, so an empty text still gives one item, which becomes a
  // landing flight. In the same way "idle," means an idle flight and then a landing.
  while (start <= text.size()) {
    const size_t comma = text.find(',', start);
    const std::string item = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    PlannedFlight f;
    std::string refused, rest;
    // The extras get the first look at each item. False with an empty refusal means the item is
    // not theirs and is read as a plain pilot; false with a text ends the parse.
    if (!MissionRunExtras::ReadPilot(item, f, rest, refused)) {
      if (!refused.empty()) return "--flights: " + refused;
      const size_t colon = item.find(':');
      const std::string pilot = item.substr(0, colon);
      // The colon stays in rest, so "land:" differs from "land": its action is empty and is
      // refused below.
      rest = colon == std::string::npos ? "" : item.substr(colon);
      if (pilot == "land" || pilot.empty())
        f.Pilot = P::Land;
      else if (pilot == "idle")
        f.Pilot = P::Idle;
      else if (pilot == "leave")
        f.Pilot = P::Leave;
      else if (pilot == "crash")
        f.Pilot = P::Crash;
      else if (pilot == "quit")
        f.Pilot = P::Quit;
      else
        return "--flights: \"" + pilot + "\" is not a pilot (land, idle, leave, crash, quit, rings:N)";
    }
    if (!rest.empty()) {
      const std::string after = rest.substr(1);
      f.AfterGiven = true;
      if (after == "menu")
        f.After = A::Menu;
      else if (after == "respawn")
        f.After = A::Respawn;
      else if (after == "retry")
        f.After = A::Retry;
      else if (after == "skip")
        f.After = A::Skip;
      else
        return "--flights: \"" + after + "\" is not an action after a flight (respawn, retry, skip, menu)";
    }
    out.push_back(f);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return "";
}

// Parses the plan only for its refusal and drops the flights; Run parses the same text again when
// it flies.
std::string CheckMissionOptions(const AppOptions& o) {
  if (o.Aircraft < 0) return "--mission needs --aircraft ID";
  std::vector<PlannedFlight> plan;
  return ParseFlightPlan(o.Flights, plan);
}

// Sets up store, random numbers, content and engine in that order, runs the mission and takes it
// all down again. Each way out removes the store it installed.
MissionReport FlyMission(const AppOptions& o) {
  MissionReport report;
  if (!o.DataDir.empty()) {
    OpenedPreferenceStore opened = OpenPreferenceStore(o.DataDir);
    if (opened.IsFallback) Log::Warning("Playing without saving: progress is kept in memory only");
    Preferences::Install(std::move(opened.Store));
  } else {
    // Without a folder of its own the runner never touches the player's saved game.
    Preferences::Install(std::make_unique<MemoryPreferenceStore>());
  }
  const uint32_t seed = o.Seed >= 0
                            ? static_cast<uint32_t>(o.Seed)
                            : static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  // Seeded before the engine starts, so whatever start-up draws from the shared random already
  // follows the seed.
  Random::Shared().Seed(seed);
  GameContent content;
  std::string error;
  if (!LoadGameContent(o.ContentDir.empty() ? DefaultContentDirectory() : o.ContentDir, content, error)) {
    report.Lines.push_back("error: content could not be loaded: " + error);
    report.Status = 3;
    Preferences::Install(nullptr);
    return report;
  }
  // Declared outside the engine's block so that it outlives the engine: it owns the offscreen
  // context that the engine's renderer draws with.
  HudRunExtras hud(o);
  {
    Engine engine;
    InputSystem* systems = hud.AddSystems(engine);
    // Null comes only from the screenshot set-up, hence the wording of the error.
    if (!systems) {
      report.Lines.push_back("error: no screenshots: " + hud.Failure());
      report.Status = 3;
      Preferences::Install(nullptr);
      return report;
    }
    InputSystem& input = *systems;
    RegisterScenes(engine, content);
    engine.LoadScene("scene_loader");
    // At most 3000 frames, 50 seconds of frame time, and fewer if the game itself reports that
    // start-up failed.
    for (int i = 0; i < 3000 && !(GameManager::Instance && GameManager::Instance->HasFinishedStartupProcedure); ++i) {
      if (GameManager::Instance && GameManager::Instance->StartupFailed()) break;
      engine.RunFrame(kFrameTime);
    }
    if (!GameManager::Instance || !GameManager::Instance->HasFinishedStartupProcedure) {
      report.Lines.push_back("error: start-up did not finish");
      report.Status = 3;
    } else {
      // Made only after start-up has finished, because Runner uses several managers' Instance
      // pointers without testing them.
      Runner runner(engine, input, o, content);
      hud.Start(engine);
      runner.Hud = &hud;
      report.Status = runner.Run();
      report.Lines = std::move(runner.out_);
      // Adds its lines after the runner's, and before Shutdown because the checker it reads lives
      // in the scene.
      hud.Report(report.Lines);
    }
    engine.Shutdown();
  }
  try {
    // Flushed after the engine has shut down, so that changes made on the way out are included. A
    // failure here is logged and leaves the mission's status as it is.
    Preferences::Current().Flush();
  } catch (const std::exception& e) { Log::Error(std::string("Flushing the preferences failed: ") + e.what()); }
  Preferences::Install(nullptr);
  return report;
}

// Prints the lines whatever the status, errors included, and returns it as the exit status: 0 for
// a plan carried out, 2 for a refused request, 3 when the game or the plan could not go on.
int RunMission(const AppOptions& o) {
  // The pilot's trace comes with the game's log, to see what it flew into.
  Log::SetEcho(std::getenv("TV_PILOT_TRACE") != nullptr);
  const MissionReport report = FlyMission(o);
  for (const std::string& line : report.Lines) std::printf("%s\n", line.c_str());
  return report.Status;
}

}  // namespace tv
