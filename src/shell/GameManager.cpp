/*
 * Runs the start-up sequence, applies the saved settings and keeps game-wide state such as pause,
 * control mode, star totals and the slow-device check. Start-up is a coroutine begun on the first
 * frame; it loads the save store before the steps that read it, and only near its end sets the
 * flag that lets SaveAllSafely write. The setters mostly put the new value into PlayerSettings,
 * tell the system concerned, then save the settings slot. Other managers are reached through
 * Instance pointers, which may be null.
 */
#include "shell/GameManager.h"

#include <chrono>
#include <exception>

#include "flight/FlightManager.h"
#include "missions/LevelManager.h"
#include "persistence/SaveDataManager.h"
#include "persistence/economy/CoinsManager.h"
#include "persistence/economy/Discounts.h"
#include "persistence/economy/TotalHandlers.h"
#include "platform/app/Screen.h"
#include "platform/core/Log.h"
#include "platform/loop/Engine.h"
#include "platform/scene/Layers.h"
#include "roster/PlaneManager.h"
#include "tutorial/TutorialManager.h"
#include "ui/MenuScreenManager.h"
#include "ui/MessagePopupHandler.h"
#include "ui/OptionsButtonManager.h"
#include "ui/QuestionPopupManager.h"
#include "ui/SoundManager.h"
#include "world/MapChunkManager.h"

namespace tv {

using Action = OptionsButtonManager::ButtonAction;

void GameManager::OnCreate() {
  Instance = this;
  EpochStart = 0;
  Screen::SetSleepTimeout(Screen::NeverSleep);
}

void GameManager::OnDestroy() {
  // The test matters when another GameManager has already taken over Instance: destroying the
  // older one must not clear the newer one's pointer.
  if (Instance == this) Instance = nullptr;
}

void GameManager::OnFirstFrame() { StartTask(StartupProcedure()); }

// The steps wait for the end of the frame between them, so the loading screen keeps drawing;
// the fixed 0.2 s and the waits that separated nothing are left out (a shorter start-up, the
// same steps in the same order).
Task GameManager::StartupProcedure() {
  co_await EndOfFrame{};

  // 3. The save store. A store that cannot be used at all leaves nothing to start with.
  SaveDataManager* sdm = SaveDataManager::Instance;
  if (!sdm) {
    // Ending here leaves HasFinishedStartupProcedure unset, so a later focus loss or quit does not
    // try to save data that was never loaded.
    startupFailed_ = true;
    startupFailure_ = "no save store in the scene";
    Log::Error("Start-up cannot continue: " + startupFailure_);
    co_return;
  }
  try {
    sdm->Init();
  } catch (const std::exception& e) {
    // Unreadable slots are handled inside Init; this is the preference store itself failing.
    startupFailed_ = true;
    startupFailure_ = std::string("the save store failed: ") + e.what();
    Log::Error("Start-up cannot continue: " + startupFailure_);
    co_return;
  }
  SDMRef = sdm;
  co_await EndOfFrame{};

  if (MapChunkManager::Instance) MapChunkManager::Instance->Init();
  co_await EndOfFrame{};

  // 6. The first aircraft is always owned.
  if (!sdm->PlaneInfo.empty() && !sdm->PlaneInfo[0].IsOwned && PlaneManager::Instance)
    PlaneManager::Instance->SilentPurchaseMarkUsedPlane(0);
  co_await EndOfFrame{};

  // The step above has already handed over aircraft 0, so the roster is initialised with the first
  // aircraft owned.
  if (PlaneManager::Instance) PlaneManager::Instance->Init();
  co_await EndOfFrame{};

  UpdateDiscountPercentages();
  co_await EndOfFrame{};

  // Has to come before the wait below, because its last step starts the level list the loop waits
  // for. The loop has no time limit: start-up goes no further until LevelManager exists and
  // reports the list as generated.
  ApplyLoadedSettings();

  // 11. The level pages are built by the last step of ApplyLoadedSettings.
  while (!LevelManager::Instance || !LevelManager::Instance->LevelSelectGenerated) co_await NextFrame{};
  // Counted only after the level list is ready, so a start-up that stopped earlier adds no launch.
  sdm->PlayerAnalytics.TotalLaunches += 1;
  sdm->SaveSingle(SaveDataTypes::SavedData_Analytics);
  co_await EndOfFrame{};

  Engine::Current().BackgroundLoadingPriority = Engine::LoadingPriority::Normal;
  LevelManager::Instance->SetLevelState(LevelManager::PlayerLevelStates::Menu);
  co_await EndOfFrame{};

  if (MenuScreenManager::Instance) MenuScreenManager::Instance->ForceCloseAllScreens();
  if (LoadingMenus) LoadingMenus->SetActive(false);
  co_await EndOfFrame{};

  if (TopBarObject) TopBarObject->SetActive(true);
  co_await EndOfFrame{};

  if (MenuScreenManager::Instance) MenuScreenManager::Instance->OpenScreen(MenuScreenManager::ScreenNames::Intro, true);
  // From here on SaveAllSafely writes; before this, losing focus or quitting leaves the stored
  // save as it is.
  HasFinishedStartupProcedure = true;
  // A slot that could not be read stays untouched on disk until the player clears it.
  if (sdm->HasUnreadableSlots()) DisplayInvalidSaveScreen();
  ShowSavingOffNotice();
}

void GameManager::ApplyLoadedSettings() {
  TV_ERR_FAIL_COND_MSG(!SaveDataManager::Instance, "GameManager: no SaveDataManager to apply the settings from");
  // A copy, because the volume setters below write to PlayerSettings while the remaining values
  // are still being read.
  const SettingsStore s = SaveDataManager::Instance->PlayerSettings;
  OptionsButtonManager* obm = OptionsButtonManager::Instance;
  auto set = [&](Action a, bool enabled) {
    if (obm) obm->SetButton(a, enabled, true);
  };
  set(Action::ToggleNotifications, s.NotificationsEnabled);
  set(Action::ToggleNotificationsVibration, s.NotificationVibrationEnabled);
  set(Action::ToggleNotificationsSound, s.NotificationSoundEnable);
  set(Action::ToggleSound, s.SoundEnabled);
  set(Action::ToggleSoundMusic, s.SoundMusicEnabled);
  set(Action::ToggleSoundEffects, s.SoundEffectsEnabled);
  set(Action::ToggleBatterySave, s.BatterySaveEnabled);
  // These go through the ordinary setters, so each stores the value just loaded again, refreshes
  // the sound and saves the settings slot.
  SetSoundMusicVolume(s.SoundMusicVolume);
  SetSoundEffectsVolume(s.SoundEffectsVolume);
  set(Action::SetQualityHigh, s.QualityLevel == QualityLevels::High);
  set(Action::SetQualityMedium, s.QualityLevel == QualityLevels::Mid);
  set(Action::SetQualityLow, s.QualityLevel == QualityLevels::Low);
  set(Action::SetDifficultyHard, s.DifficultyLevel == DifficultyLevels::Hard);
  set(Action::SetDifficultyNormal, s.DifficultyLevel == DifficultyLevels::Normal);
  set(Action::SetDifficultyEasy, s.DifficultyLevel == DifficultyLevels::Easy);
  set(Action::SetButtonControls, s.ControlMethod == ControlModes::Buttons);
  set(Action::SetTiltControls, s.ControlMethod == ControlModes::Accelerometer);
  // Besides the totals, this may hand out the star reward aircraft, so PlaneManager has to be
  // ready by now.
  CalculateLoadedStars();
  if (TotalRingsHandlerRef) TotalRingsHandlerRef->UpdateTotalRingsLabel();
  if (CoinsManager::Instance) CoinsManager::Instance->OnCoinValueChanged(true);
  if (LevelManager::Instance) LevelManager::Instance->GenerateLevelList();
}

void GameManager::OnFrame() {
  FrameRateMonitor();
  // DeltaTime follows the time scale, so time spent paused at scale 0 is not counted as play time.
  if (SaveDataManager::Instance) SaveDataManager::Instance->PlayerAnalytics.TotalPlayTime += Time::DeltaTime();
}

// Refuses to write until start-up has finished, as the store may not hold the loaded data yet.
// Exceptions stop here and are logged, so they do not escape into the focus and quit handlers; why
// only names the trigger, as in "Saving on quit failed".
void GameManager::SaveAllSafely(const char* why) {
  if (!HasFinishedStartupProcedure || !SaveDataManager::Instance) return;
  try {
    SaveDataManager::Instance->SaveData();
  } catch (const std::exception& e) {
    Log::Error(std::string("Saving on ") + why + " failed: " + e.what());
  } catch (...) { Log::Error(std::string("Saving on ") + why + " failed"); }
}

void GameManager::OnFocus(bool hasFocus) {
  // FrameRateMonitor reads this flag and stops measuring while the game is in the background.
  HasGameFocus = hasFocus;
  if (!hasFocus) SaveAllSafely("focus loss");
}

void GameManager::OnQuit() { SaveAllSafely("quit"); }

// The time scale from before the pause is restored instead of being reset to 1: a game paused at
// 0.5 resumes at 0.5. The top bar is switched on for the pause; on resume it is switched on only
// outside a level, and during one this method leaves it alone.
void GameManager::TogglePause() {
  LevelManager* lm = LevelManager::Instance;
  if (IsPaused) {
    Time::SetTimeScale(TimeScalePrePause);
    bool ingame = lm && lm->ActiveLevelState == LevelManager::PlayerLevelStates::Ingame;
    if (!ingame && TopBarObject) TopBarObject->SetActive(true);
    if (SoundManager::Instance) SoundManager::Instance->TempUnmuteSound();
  } else {
    TimeScalePrePause = Time::TimeScale();
    Time::SetTimeScale(0);
    if (TopBarObject) TopBarObject->SetActive(true);
    if (SoundManager::Instance) SoundManager::Instance->TempMuteSound();
  }
  IsPaused = !IsPaused;
}

// Asking for the state already in force does nothing. Without the test, a second TogglePause(true)
// would resume the game.
void GameManager::TogglePause(bool ForcedState) {
  if (IsPaused != ForcedState) TogglePause();
}

void GameManager::SaveSettingsSlot() {
  if (SaveDataManager::Instance) SaveDataManager::Instance->SaveSingle(SaveDataTypes::SavedData_Settings);
}

// ActiveControlMode is set first because UpdateControlsIngame reads that field and not the saved
// setting.
void GameManager::SetControlMethod(ControlModes SelectedMode) {
  ActiveControlMode = SelectedMode;
  if (SaveDataManager::Instance) SaveDataManager::Instance->PlayerSettings.ControlMethod = SelectedMode;
  SaveSettingsSlot();
  UpdateControlsIngame();
  if (TutorialManager::Instance) TutorialManager::Instance->OnChangeControls();
}

// Looks at the control mode and the level state only when called, so it has to run again after
// either changes. The joystick is shown only in a level with a mode other than tilt; outside a
// level both landscape directions are allowed again.
void GameManager::UpdateControlsIngame() {
  LevelManager* lm = LevelManager::Instance;
  bool ingame = lm && lm->ActiveLevelState == LevelManager::PlayerLevelStates::Ingame;
  if (ingame && ActiveControlMode != ControlModes::Accelerometer) {
    Screen::SetAutorotateToLandscapeLeft(true);
    Screen::SetAutorotateToLandscapeRight(true);
    if (JoystickObject) JoystickObject->SetActive(true);
  } else if (ingame) {
    // Lock the current orientation: tilting steers instead of turning the screen.
    Screen::SetAutorotateToLandscapeLeft(Screen::Orientation() == ScreenOrientation::LandscapeLeft);
    Screen::SetAutorotateToLandscapeRight(Screen::Orientation() == ScreenOrientation::LandscapeRight);
    if (JoystickObject) JoystickObject->SetActive(false);
  } else {
    Screen::SetAutorotateToLandscapeLeft(true);
    Screen::SetAutorotateToLandscapeRight(true);
    if (JoystickObject) JoystickObject->SetActive(false);
  }
}

void GameManager::SetDifficultyLevel(DifficultyLevels level, bool SaveChange) {
  SaveDataManager* sdm = SaveDataManager::Instance;
  // Has to compare before the new level is stored below, or the two would be equal and the change
  // would go unnoticed.
  if (sdm && sdm->PlayerSettings.DifficultyLevel != level && LevelManager::Instance)
    LevelManager::Instance->DifficultyChangedDuringLevel = true;
  if (SaveChange && sdm) sdm->PlayerSettings.DifficultyLevel = level;
  if (FlightManager::Instance) {
    // Hard gives 25 and Easy 100; any other level gets 50.
    float m = level == DifficultyLevels::Hard ? 25.0f : (level == DifficultyLevels::Easy ? 100.0f : 50.0f);
    FlightManager::Instance->BreakForceMultiplier = m;
  }
}

namespace {
// Passes the live settings by reference, so the callable changes them in place. Without a save
// store the change is dropped, while the rest of the setter still runs.
template <class F>
void WithSettings(F&& f) {
  if (SaveDataManager::Instance) f(SaveDataManager::Instance->PlayerSettings);
}
void RefreshSound() {
  if (SoundManager::Instance) SoundManager::Instance->UpdateSettings();
}
}  // namespace

// The sound setters share one order: store, refresh, save. UpdateSettings takes no arguments, so
// the new value has to be in PlayerSettings before it is called.
void GameManager::SetSound(bool Enabled) {
  WithSettings([&](SettingsStore& s) { s.SoundEnabled = Enabled; });
  RefreshSound();
  SaveSettingsSlot();
}
void GameManager::SetSoundMusic(bool Enabled) {
  WithSettings([&](SettingsStore& s) { s.SoundMusicEnabled = Enabled; });
  RefreshSound();
  SaveSettingsSlot();
}
void GameManager::SetSoundEffects(bool Enabled) {
  WithSettings([&](SettingsStore& s) { s.SoundEffectsEnabled = Enabled; });
  RefreshSound();
  SaveSettingsSlot();
}
// The volume is stored as given, without clamping, and each call saves the slot, so a caller that
// follows a slider writes at every step.
void GameManager::SetSoundMusicVolume(float Volume) {
  WithSettings([&](SettingsStore& s) { s.SoundMusicVolume = Volume; });
  RefreshSound();
  SaveSettingsSlot();
}
void GameManager::SetSoundEffectsVolume(float Volume) {
  WithSettings([&](SettingsStore& s) { s.SoundEffectsVolume = Volume; });
  RefreshSound();
  SaveSettingsSlot();
}
// The notification setters only store and save; unlike the sound setters they have no system to
// refresh.
void GameManager::SetNotifications(bool Enabled) {
  WithSettings([&](SettingsStore& s) { s.NotificationsEnabled = Enabled; });
  SaveSettingsSlot();
}
void GameManager::SetNotificationsVibration(bool Enabled) {
  WithSettings([&](SettingsStore& s) { s.NotificationVibrationEnabled = Enabled; });
  SaveSettingsSlot();
}
void GameManager::SetNotificationsSound(bool Enabled) {
  WithSettings([&](SettingsStore& s) { s.NotificationSoundEnable = Enabled; });
  SaveSettingsSlot();
}

void GameManager::SetBatterySave(bool Enabled) {
  WithSettings([&](SettingsStore& s) { s.BatterySaveEnabled = Enabled; });
  // Applied even without a save store. The 30 frames per second asked for stay above the 15 at
  // which FrameRateMonitor starts counting, so battery saving alone does not bring up the
  // slow-device question.
  Time::SetTargetFrameRate(Enabled ? 30 : -1);
  SaveSettingsSlot();
}

void GameManager::OnEnterIntroScreen() {
  SaveDataManager* sdm = SaveDataManager::Instance;
  if (!HasEnteredIntroThisSession && sdm && !sdm->PlayerAnalytics.HasSeenIntroFeedbackMessage) {
    MessagePopupHandler* popup = MessagePopupHandler::Instance;
    // The saved flag is set only when the message is really handed to the popup, so a popup
    // already on screen does not use it up.
    if (popup && !popup->IsShowing()) {
      popup->SetValues("Mega Quality!",
                       "[c][FF3333]Download the free HD map at any time from the options menu![-][/c]\n\nFind bugs or "
                       "have any suggestions? Tap the [c][FF3333]give feedback[-][/c] button to let us know!",
                       "Tap to continue!", false);
      sdm->PlayerAnalytics.HasSeenIntroFeedbackMessage = true;
      sdm->SaveSingle(SaveDataTypes::SavedData_Analytics);
    }
  }
  // Set even if the message could not be shown: it is then tried again in the next session, not on
  // the next visit to the intro screen.
  HasEnteredIntroThisSession = true;
}

void GameManager::DisplayInvalidSaveScreen() {
  if (InvalidSaveScreen) InvalidSaveScreen->SetActive(true);
}

void GameManager::HideInvalidSaveScreen() {
  if (InvalidSaveScreen) InvalidSaveScreen->SetActive(false);
}

void GameManager::SetQualityLevel(QualityLevels level, bool SaveChange) {
  SaveDataManager* sdm = SaveDataManager::Instance;
  if (SaveChange && sdm) sdm->PlayerSettings.QualityLevel = level;
  int index = static_cast<int>(level);
  ApplyQualityPreset(index);
  // An empty reference is logged and skipped, so one deleted object does not keep the rest of the
  // list from being switched.
  auto apply = [](std::vector<Ref<GameObject>>& list, bool active, const char* warning) {
    for (auto& r : list) {
      if (!r) {
        Log::Warning(warning);
        continue;
      }
      r->SetActive(active);
    }
  };
  // Index 0 switches both lists off, 1 switches on only the mid-and-high list, and 2 switches on
  // both. Any other index leaves the objects as they are.
  if (index >= 0 && index <= 2) {
    apply(MidHighQualityOnly, index >= 1, "Null object in MidHighQualityOnly list (May have been deleted from scene)");
    apply(HighQualityOnly, index == 2, "Null object in HighQualityOnly list (May have been deleted from scene)");
  }
  if (SaveChange) SaveSettingsSlot();
  if (FlightManager::Instance) FlightManager::Instance->QualitySettingsChanged();
}

// Asks once about low quality after 15 seconds of slow frames in a row. HasLowFPSActivated ends
// the monitoring, and it is also set without a question when the quality is already low.
void GameManager::FrameRateMonitor() {
  if (HasLowFPSActivated || !HasGameFocus) return;
  SaveDataManager* sdm = SaveDataManager::Instance;
  if (sdm && sdm->PlayerSettings.QualityLevel == QualityLevels::Low) {
    HasLowFPSActivated = true;
    return;
  }
  // A frame that took no time at all is as fast as frames get.
  const float d = Time::UnscaledDeltaTime();
  // Slow means 15 frames per second or fewer, a frame of about 67 ms or longer. At a steady 10 per
  // second each frame adds 0.1 s, so the question comes after about 150 frames; a single faster
  // frame sets the timer back to 0. The clamp keeps one long stall from adding more than
  // MaximumDeltaTime.
  if (d > 0 && 1.0f / d <= 15.0f) {
    LowFPSTimer += Mathf::Clamp(d, 0.0f, Time::MaximumDeltaTime());
    if (LowFPSTimer >= 15.0f) {
      HasLowFPSActivated = true;
      if (QuestionPopupManager::Instance)
        QuestionPopupManager::Instance->SetValues(
            "Poor Performance!",
            "Your device seems to be running slow!\nWould you like to switch to low quality mode? (Can be changed "
            "back via options)",
            QuestionPopupManager::QuestionTypes::AskPoorPerformance, "Yes", "No");
    }
  } else {
    LowFPSTimer = 0;
  }
}

// Whole seconds of wall-clock time since 1970, as OnCreate sets EpochStart to 0. The value can
// jump when the device's clock is changed. ClockOverride replaces the whole result, including the
// subtraction of EpochStart.
int64_t GameManager::SecondsSinceEpoch() const {
  if (ClockOverride) return ClockOverride();
  auto now = std::chrono::system_clock::now().time_since_epoch();
  return std::chrono::duration_cast<std::chrono::seconds>(now).count() - EpochStart;
}

void GameManager::CalculateLoadedStars() {
  SaveDataManager* sdm = SaveDataManager::Instance;
  TV_ERR_FAIL_COND_MSG(!sdm, "GameManager: no SaveDataManager to count the stars from");
  const LevelManager* lm = LevelManager::Instance;
  int earned = 0, available = 0;
  for (size_t i = 0; i < sdm->LevelInfo.size(); ++i) {
    // A record the catalogue has no level for (a save from a longer catalogue) counts for nothing.
    if (lm && i >= lm->Levels.size()) continue;
    earned += sdm->LevelInfo[i].StarsUnlocked;
    // Free-flight levels add nothing to the possible total, though stars recorded for them still
    // count as earned. Ten records with one free flight give 27 possible stars; without a
    // LevelManager all ten count and give 30.
    if (!lm || !lm->IsLevelFreeFlight(static_cast<int>(i))) available += 3;
  }
  TotalStarsEarned = earned;
  TotalStarsPossible = available;
  if (TotalStarsHandlerRef) TotalStarsHandlerRef->UpdateTotalStarsLabel();
  // Reads TotalStarsEarned, so it has to follow the assignment above.
  UnlockStarRewardPlane();
}

// Nothing happens at 54 stars; 55 unlock aircraft 4. The star count is worked out again on later
// starts, and the ownership test keeps the message from coming back once the aircraft is owned.
void GameManager::UnlockStarRewardPlane() {
  constexpr int kRewardPlane = 4, kRewardStars = 55;
  SaveDataManager* sdm = SaveDataManager::Instance;
  PlaneManager* planes = PlaneManager::Instance;
  if (TotalStarsEarned < kRewardStars || !sdm || !planes) return;
  // A roster without the reward aircraft has nothing to unlock.
  if (planes->TotalPlanes <= kRewardPlane || static_cast<int>(sdm->PlaneInfo.size()) <= kRewardPlane) return;
  if (sdm->PlaneInfo[kRewardPlane].IsOwned) return;
  if (MessagePopupHandler::Instance)
    MessagePopupHandler::Instance->SetValues("飞机解锁!", "您已获得 55 颗星并解锁了 波音747!", "点击继续!", false);
  planes->SilentPurchaseMarkUsedPlane(kRewardPlane);
}

void GameManager::UpdateDiscountPercentages() {
  SaveDataManager* sdm = SaveDataManager::Instance;
  TV_ERR_FAIL_COND_MSG(!sdm, "GameManager: no SaveDataManager for the discounts");
  // Returning before the flag below is touched means that a call made too early does not use up
  // the run's first check.
  if (!sdm->Ready()) return;
  // The first check after the save is loaded ends the session-only discounts of the last run,
  // before any price is shown; from then on they last until the application starts again.
  const bool startOfRun = !discountsCheckedThisRun_;
  discountsCheckedThisRun_ = true;
  const int64_t now = SecondsSinceEpoch();
  int roster = PlaneManager::Instance ? PlaneManager::Instance->TotalPlanes : static_cast<int>(sdm->PlaneInfo.size());
  bool ended = false;
  // Bounded by both the roster and the save: with 5 aircraft and 7 records, only records 0 to 4
  // are looked at.
  for (int i = 0; i < roster && i < static_cast<int>(sdm->PlaneInfo.size()); ++i) {
    PlaneDataStore& p = sdm->PlaneInfo[static_cast<size_t>(i)];
    if (p.DiscountPercentage <= 0) continue;
    // The two kinds end differently. A session-only discount ignores the clock and ends only on
    // the first check of a run; any other is measured against now on each check, the first
    // included.
    const bool over = p.DiscountThisSessionOnly ? startOfRun : !Discounts::IsActive(p, now);
    if (!over) continue;
    Discounts::End(p);
    ended = true;
  }
  // Every price check comes through here (once per icon on the plane select screen): only an
  // ended discount is worth a write.
  if (ended) sdm->SaveSingle(SaveDataTypes::SavedData_Plane);
}

}  // namespace tv
