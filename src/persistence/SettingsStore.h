/*
 * Holds the player's options as a plain value that can be copied and compared. Default
 * construction and NewPlayer differ only in the quality level, Mid against High; the save store
 * falls back to NewPlayer when the settings slot is empty or unreadable.
 */
#pragma once
#include "persistence/SettingsEnums.h"

namespace tv {

// The player's options. Field order is the stored order.
struct SettingsStore {
  bool NotificationsEnabled = true;
  bool NotificationVibrationEnabled = true;
  bool NotificationSoundEnable = true;  // sic: the name is part of the stored data
  bool SoundEnabled = true;
  bool SoundMusicEnabled = true;
  bool SoundEffectsEnabled = true;
  bool RadioChatterEnabled = true;
  bool BatterySaveEnabled = false;
  float SoundMusicVolume = 1;
  float SoundEffectsVolume = 1;
  float RadioChatterVolume = 1;
  int LevelSelectPageID = 0;
  ControlModes ControlMethod = ControlModes::Accelerometer;
  QualityLevels QualityLevel = QualityLevels::Mid;
  DifficultyLevels DifficultyLevel = DifficultyLevels::Normal;

  SettingsStore() = default;
  // Six fields are not covered and keep their initialisers above: both radio chatter fields,
  // battery saving, the level page, the control method and the difficulty.
  SettingsStore(bool InNotificationsEnabled, bool InNotificationVibrationEnabled, bool InNotificationSoundEnabled,
                bool InSoundEnabled, bool InSoundMusicEnabled, bool InSoundEffectsEnabled, float InSoundMusicVolume,
                float InSoundEffectsVolume, QualityLevels InQualityLevel)
      : NotificationsEnabled(InNotificationsEnabled),
        NotificationVibrationEnabled(InNotificationVibrationEnabled),
        NotificationSoundEnable(InNotificationSoundEnabled),
        SoundEnabled(InSoundEnabled),
        SoundMusicEnabled(InSoundMusicEnabled),
        SoundEffectsEnabled(InSoundEffectsEnabled),
        SoundMusicVolume(InSoundMusicVolume),
        SoundEffectsVolume(InSoundEffectsVolume),
        QualityLevel(InQualityLevel) {}

  // What the save store creates for a new player.
  static SettingsStore NewPlayer() {
    return SettingsStore(true, true, true, true, true, true, 1, 1, QualityLevels::High);
  }

  // Compares the volumes exactly, so a NaN volume makes a record unequal even to itself.
  bool operator==(const SettingsStore&) const = default;
};

}  // namespace tv
