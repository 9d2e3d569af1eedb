#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "persistence/SettingsEnums.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "shell/NotificationData.h"

namespace tv {

class SaveDataManager;
class TotalStarsHandler;
class TotalRingsHandler;
class Camera;

// The top-level component of the game scene: brings the game up, then owns the global switches
// (pause, control mode, difficulty, sound, notifications, battery save, focus) and saves on
// focus loss and quit.
class GameManager : public Component {
 public:
  using ControlModes = tv::ControlModes;
  using DifficultyLevels = tv::DifficultyLevels;
  using QualityLevels = tv::QualityLevels;

  bool IsPaused = false;
  float TimeScalePrePause = 0;
  int64_t EpochStart = 0;  // seconds since 1970-01-01 00:00:00 UTC: the epoch itself
  int TotalStarsEarned = 0;
  int TotalStarsPossible = 0;
  ControlModes ActiveControlMode = ControlModes::Buttons;
  bool HasFinishedStartupProcedure = false;
  static inline GameManager* Instance = nullptr;
  std::string MoreGamesURL;
  // The notice shown once per start when progress cannot be kept (texts from content; {file} and
  // {reason} in the body stand for the save file and why it cannot be used).
  struct NoticeTexts {
    std::string Title, Body, Continue;
  };
  NoticeTexts SavingOffNotice;
  // Settings of the menus' links and of the hidden debug switch (content/settings.json).
  std::string StoreBaseURL;
  std::string FeedbackRecipients;
  int DebugModePressCount = 7;
  float DebugModeTimeWindow = 30;  // seconds after the game scene loaded
  Ref<GameObject> InvalidSaveScreen;
  Ref<GameObject> JoystickObject;
  Ref<GameObject> TopBarObject;
  Ref<GameObject> LoadingMenus;
  SaveDataManager* SDMRef = nullptr;
  Ref<TotalStarsHandler> TotalStarsHandlerRef;
  Ref<TotalRingsHandler> TotalRingsHandlerRef;
  std::vector<Ref<GameObject>> MidHighQualityOnly;
  std::vector<Ref<GameObject>> HighQualityOnly;
  bool HasEnteredIntroThisSession = false;
  Ref<Camera> PrimaryCamera;
  Ref<Camera> PlaneCamera;
  float LowFPSTimer = 0;
  bool HasLowFPSActivated = false;
  bool HasGameFocus = true;
  // What the renderer was last told (read back by tests and the headless report).
  int AppliedQualityPreset = -1;
  bool PlanesOnPrimaryCamera = false;

  void OnCreate() override;
  void OnDestroy() override;
  void OnFirstFrame() override;
  void OnFrame() override;
  void OnFocus(bool hasFocus) override;
  void OnQuit() override;

  void TogglePause();
  void TogglePause(bool ForcedState);
  void SetControlMethod(ControlModes SelectedMode);
  void UpdateControlsIngame();
  void SetDifficultyLevel(DifficultyLevels ChosenDifficultyLevel, bool SaveChange);
  void SetSound(bool Enabled);
  void SetSoundMusic(bool Enabled);
  void SetSoundEffects(bool Enabled);
  void SetSoundMusicVolume(float Volume);
  void SetSoundEffectsVolume(float Volume);
  void SetNotifications(bool Enabled);
  void SetNotificationsVibration(bool Enabled);
  void SetNotificationsSound(bool Enabled);
  void SetBatterySave(bool Enabled);
  void SetPrimaryRenderPlane(bool DoAction);
  void OnEnterIntroScreen();
  void DisplayInvalidSaveScreen();
  void HideInvalidSaveScreen();
  // Tells the player, through the message popup, that this run keeps no progress and why;
  // nothing when the save file is in use. GameManagerSaving.cpp.
  void ShowSavingOffNotice();
  void ApplyLoadedSettings();

  // Quality levels and the frame-rate monitor.
  void SetQualityLevel(QualityLevels ChosenQualityLevel, bool SaveChange);
  void FrameRateMonitor();

  // Economy bookkeeping kept on the game manager.
  void CalculateLoadedStars();
  void UpdateDiscountPercentages();
  // Whole seconds from EpochStart to now (UTC); tests may fix the clock.
  int64_t SecondsSinceEpoch() const;
  std::function<int64_t()> ClockOverride;

  // Push notifications (GameManagerNotifications.cpp). Message and AppRunning are not used; the
  // result says what took effect, for the delivery's bookkeeping.
  NotificationResult HandleNotification(const std::string& Message, const NotificationData* AdditionalData,
                                        bool AppRunning);
  enum class NotificationEffect { Applied, Ignored, UnknownKey };
  NotificationEffect NotificationActions(const std::string& Key, const std::string& Value);

  // Start-up gave up (the save store could not be used at all); the reason for the log.
  bool StartupFailed() const { return startupFailed_; }
  const std::string& StartupFailure() const { return startupFailure_; }

 private:
  Task StartupProcedure();
  // 55 stars grant aircraft 4, once.
  void UnlockStarRewardPlane();
  void ApplyQualityPreset(int index);  // GameManagerRendering.cpp
  void SaveSettingsSlot();
  void SaveAllSafely(const char* why);
  bool discountsCheckedThisRun_ = false;
  bool startupFailed_ = false;
  std::string startupFailure_;
};

}  // namespace tv
