#pragma once
#include <string>
#include <vector>

#include "missions/data/LevelData.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

namespace tv {

class LevelSelectionPageHandler;

// The level catalogue, its locks and page summaries, and the global level state every other
// subsystem consults.
class LevelManager : public Component {
 public:
  enum class PlayerLevelStates { Menu, PlaneSelection, Loading, Ingame, Win, Fail };
  enum class FailureReason { Unknown = 0, Crashed = 1, TimeUp = 2, OutOfBounds = 3, JeepMissed = 4, ShotDown = 5 };
  using TimeOfDay = LevelEnums::TimeOfDay;
  using WeatherStates = LevelEnums::WeatherStates;

  static inline LevelManager* Instance = nullptr;
  int LevelsPerPage = 4;
  std::vector<LevelData> Levels;
  std::vector<std::string> PageNames;
  Ref<GameObject> LevelSelectContainer;
  TemplateBuilder LevelSelectPageTemplate;  // one page; carries a LevelSelectionPageHandler
  std::vector<Ref<LevelSelectionPageHandler>> GeneratedPageHandlers;
  bool DebugUnlockAllLevels = false;
  bool DebugLevelSelectShowStats = false;
  bool LevelSelectGenerated = false;
  int WantedLoadPageFromMemory = 0;
  bool HasLoadPageBeenSet = false;

  PlayerLevelStates ActiveLevelState = PlayerLevelStates::Menu;
  int ActiveLevelID = 0;
  bool DifficultyChangedDuringLevel = false;
  int TotalFailsThisSession = 0;
  // Why the last mission failed (the result screen's read-outs show it).
  FailureReason LastFailureReason = FailureReason::Unknown;

  void OnCreate() override { Instance = this; }
  void OnDestroy() override {
    if (Instance == this) Instance = nullptr;
  }

  void SetLevelState(PlayerLevelStates state);
  // Counts and saves the failure; with ShowScreen the mission ends on the result screen, without
  // (a crash) the flight stays open for a respawn.
  void LevelFailed(FailureReason reason, bool ShowScreen);
  // The goal is reached: the flight ends, the completion is counted and saved, the training is
  // marked done. (The pilot report, stars and coins come with scoring.)
  void LevelComplete();
  // Flies the same mission again with the same aircraft from its start. Until missions are
  // loaded from the catalogue, "again" is the flight's own start position.
  void RetryLevel();
  // Water of the main map: pass-through triggers, or solid (for a seaplane).
  void SetWaterTriggerMode(bool IsTrigger);
  void SetActiveLevelID(int LevelID) { ActiveLevelID = LevelID; }

  void GenerateLevelList();
  void UpdateLevelList();
  void OnEnterLevelSelection();
  void CalculateLevelPageInfo(int PageID, LevelSelectionPageHandler& handler);
  // Fills one icon object (its LevelSelectIconDataHandler and MenuLevelButtonHandler).
  void CalculateLevelIconInfo(int LevelID, GameObject* icon);
  int GetTotalPages() const;
  bool IsPageLocked(int PageID) const;
  bool IsLevelLocked(int LevelID) const;
  bool IsLevelCompleted(int LevelID) const;
  bool IsLevelFreeFlight(int LevelID) const;
  bool IsLevelBossLevel(int LevelID) const;
  bool IsFirstLevelOfScreen(int LevelID) const;
  int TotalScreensUnlocked() const;
  int GetStarsRequiredToUnlock(int LevelID) const;
  std::string GetLevelName(int LevelID) const;
  std::string GetSpriteName(int LevelID) const;
  int GetRewardPerStar(int LevelID) const;
  float GetTotalTimeInAllFreeFlights() const;
  bool HasEnteredAnyFreeFlight() const;
  int PageOf(int LevelID) const { return LevelsPerPage > 0 ? (LevelID - 1) / LevelsPerPage : 0; }

 private:
  // The page summary and its icons.
  void FillPage(int PageID, LevelSelectionPageHandler& handler);
  bool ValidLevel(int LevelID) const { return LevelID >= 0 && LevelID < static_cast<int>(Levels.size()); }
};

}  // namespace tv
