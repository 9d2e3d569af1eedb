/*
 * Describes the saved classes to code that is templated on a visitor. ClassName gives the stored
 * type name, and VisitMembers makes one visitor call per member, passing its stored name and a
 * reference to the field. The references are not const, so the same list can serve for filling a
 * record as well as for reading one out. The visitor method chosen states the stored type, so
 * changing a name, a method or the order changes the format of existing saves.
 */
#pragma once
// The member layout of each saved class, shared by the writer and the reader so the two cannot
// drift apart. A visitor gets every member in stored order.
#include <string_view>

#include "persistence/SaveRecord.h"

namespace tv::nrbf {

// Declared but not defined, so using a type without a specialisation fails to compile.
template <class T>
struct ClassName;
template <>
struct ClassName<PlaneDataStore> {
  static constexpr std::string_view Value = "PlaneDataStore";
};
template <>
struct ClassName<LevelDataStore> {
  static constexpr std::string_view Value = "LevelDataStore";
};
template <>
struct ClassName<SettingsStore> {
  static constexpr std::string_view Value = "SettingsStore";
};
template <>
struct ClassName<AnalyticsStore> {
  static constexpr std::string_view Value = "AnalyticsStore";
};
template <>
struct ClassName<ControlModes> {
  // The plus sign is how .NET writes a nested type; the stored name keeps it although the
  // enumeration here stands on its own.
  static constexpr std::string_view Value = "GameManager+ControlModes";
};
template <>
struct ClassName<QualityLevels> {
  static constexpr std::string_view Value = "GameManager+QualityLevels";
};
template <>
struct ClassName<DifficultyLevels> {
  static constexpr std::string_view Value = "GameManager+DifficultyLevels";
};

// Highest member of each stored enumeration (all start at 0).
inline constexpr int EnumMax(ControlModes) { return 2; }
// The unnamed argument only selects the overload. Raise the number when a member is added: with 2,
// the range is 0 to 2 and a 3 lies outside it.
inline constexpr int EnumMax(QualityLevels) { return 2; }
inline constexpr int EnumMax(DifficultyLevels) { return 2; }

// Visitor interface: Bool, Int32, Int64, Single (float&), SingleStoredFromDouble (double&), Enum.
template <class V>
void VisitMembers(PlaneDataStore& r, V& v) {
  v.Bool("IsOwned", r.IsOwned);
  v.Bool("HasCompletedTraining", r.HasCompletedTraining);
  v.Bool("DiscountThisSessionOnly", r.DiscountThisSessionOnly);
  v.Int64("DiscountEndTimestamp", r.DiscountEndTimestamp);
  v.Int32("DiscountPercentage", r.DiscountPercentage);
}

template <class V>
void VisitMembers(LevelDataStore& r, V& v) {
  v.Bool("HasCompleted", r.HasCompleted);
  v.Int32("TotalAttempts", r.TotalAttempts);
  v.Int32("StarsUnlocked", r.StarsUnlocked);
  v.Single("TotalTimePlayed", r.TotalTimePlayed);
  v.Int32("TotalMoneyEarned", r.TotalMoneyEarned);
  v.Int32("TotalFails", r.TotalFails);
}

template <class V>
void VisitMembers(SettingsStore& r, V& v) {
  v.Bool("NotificationsEnabled", r.NotificationsEnabled);
  v.Bool("NotificationVibrationEnabled", r.NotificationVibrationEnabled);
  v.Bool("NotificationSoundEnable", r.NotificationSoundEnable);
  v.Bool("SoundEnabled", r.SoundEnabled);
  v.Bool("SoundMusicEnabled", r.SoundMusicEnabled);
  v.Bool("SoundEffectsEnabled", r.SoundEffectsEnabled);
  v.Bool("RadioChatterEnabled", r.RadioChatterEnabled);
  v.Bool("BatterySaveEnabled", r.BatterySaveEnabled);
  v.Single("SoundMusicVolume", r.SoundMusicVolume);
  v.Single("SoundEffectsVolume", r.SoundEffectsVolume);
  v.Single("RadioChatterVolume", r.RadioChatterVolume);
  v.Int32("LevelSelectPageID", r.LevelSelectPageID);
  // Enum receives the typed field, so a visitor can pick the matching ClassName and EnumMax from
  // the type.
  v.Enum("ControlMethod", r.ControlMethod);
  v.Enum("QualityLevel", r.QualityLevel);
  v.Enum("DifficultyLevel", r.DifficultyLevel);
}

template <class V>
void VisitMembers(AnalyticsStore& r, V& v) {
  // A double in memory but a float in the save, so large totals lose precision: 16777217 comes
  // back as 16777216.
  v.SingleStoredFromDouble("TotalPlayTime", r.TotalPlayTime);
  v.Int32("TotalLaunches", r.TotalLaunches);
  v.Int32("TotalCompleted", r.TotalCompleted);
  v.Int32("TotalFails", r.TotalFails);
  v.Int32("TotalLevelPlays", r.TotalLevelPlays);
  v.Int32("FirstFreeFlight", r.FirstFreeFlight);
  v.Int32("TotalRingsCollected", r.TotalRingsCollected);
  v.Int32("TotalPlanesUnlocked", r.TotalPlanesUnlocked);
  v.Int32("LastUsedPlaneID", r.LastUsedPlaneID);
  v.Bool("HasSeenIntroFeedbackMessage", r.HasSeenIntroFeedbackMessage);
  v.Bool("HasDownloadedHDMap", r.HasDownloadedHDMap);
}

}  // namespace tv::nrbf
