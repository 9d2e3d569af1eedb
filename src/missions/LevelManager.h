#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "missions/data/LevelData.h"
#include "platform/core/Vector3.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/tasks/Task.h"

namespace tv {

class FlareBatch;
class FlightManager;
class LevelDataHandler;
class LevelSelectionPageHandler;
struct LevelDataStore;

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

  // The mission being flown.
  Ref<GameObject> IngameMapData;
  int LastBriefLevel = -1;
  Ref<LevelDataHandler> CurLevelDataHandler;
  int ActiveLevelStage = 0;
  int LastDestinationAirportID = -1;
  int SelectedSpawnAirportID = 0;
  std::string LevelResourcePrefix = "lev_";
  int DistanceFromDebug = 0;
  Ref<FlareBatch> PrimaryFlaresBatch, MinimapFlaresBatch;
  // The ring hunt: one ring's template, the candidate positions still to draw from (those not
  // drawn for a free flight are dropped for the run), the rings placed for this flight and the
  // level's starting rings (touching one removes them all).
  TemplateBuilder CollectableRing;
  std::vector<Vector3> CollectableRingPositions;
  std::vector<Ref<GameObject>> CollectableRings;
  std::vector<Ref<GameObject>> StartingCollectableRings;
  // Authoring only: what rings must keep clear of, and the copies placed to move them about.
  uint32_t RingCollisionLayers = 0;
  Ref<GameObject> RingContainer;
  std::vector<Ref<GameObject>> DebugRingsInScene;
  static constexpr int TotalRings = 100;
  // Set by the first failure of a flight and cleared by its start: a crash followed by the
  // timer running out is one failure.
  bool HasCountedFailureThisFlight = false;
  // What the last win paid and earned (the result read-outs and the mission runner show it).
  struct CompletionRecord {
    float Score = 0;
    int Stars = 0, NewStars = 0, BaseReward = 0, RewardPerStar = 0, DifficultyBonus = 0, StageBonus = 0, Amount = 0;
    bool BonusStar = false;
  };
  CompletionRecord LastCompletion;

  void OnCreate() override { Instance = this; }
  void OnDestroy() override {
    if (Instance == this) Instance = nullptr;
  }

  void SetLevelState(PlayerLevelStates state);
  // The play button: counts the attempt and loads the mission.
  void PrepareMission(int PlaneID, int LevelID);
  // The training flight (level 0): nothing is counted or saved.
  void PrepareTrainingMission(int PlaneID);
  // Counts and saves the failure; with ShowScreen the mission ends on the result screen, without
  // (a crash) the flight stays open for a respawn.
  void LevelFailed(FailureReason reason, bool ShowScreen);
  // The goal is reached: pilot report, stars, coins, the saved progress and the pass screen.
  void LevelComplete();
  void OutOfTime();
  // Leaves the mission for the menus, putting the world back as the menus found it. Safe to run
  // again when the mission is already gone.
  void QuitLevel();
  // Flies the same mission again with the same aircraft.
  void RetryLevel();
  void SkipLevel(int LevelID);
  // Water of the main map: pass-through triggers, or solid (for a seaplane).
  void SetWaterTriggerMode(bool IsTrigger);

  // The objectives (mission set-up and the landing-goal rule's next steps).
  void SetUpAirportsAndGoals();
  // The destination airport of a hopping level was reached: on to the next one.
  void AdvanceAirportHop(FlightManager& fm);
  // A goal before the last was reached: on to the next.
  void AdvanceGoal(FlightManager& fm);
  bool IsAirportHoppingLevel() const { return IsAirportHoppingLevelID(ActiveLevelID); }
  static bool IsAirportHoppingLevelID(int LevelID) { return LevelID == 11 || LevelID == 39; }
  // A landing-zone marker on the minimap (hop: the paler colour of a later stop).
  void MarkLandingZone(const Vector3& Location, bool Later);
  void RefreshFlares();
  void SetActiveLevelID(int LevelID) { ActiveLevelID = LevelID; }

  // The ring hunt (LevelManagerRings.cpp).
  void RandomizeRingPositions(int LimitSorting);
  // Loading a free flight: the rings still to collect and their minimap markers; any other
  // mission clears the collectable markers.
  void PlaceRingsForLevel();
  void CleanupStartingRings();
  // Authoring: 250 candidates in the air above the island, clear of RingCollisionLayers.
  void GenerateRandomRingPositions();
  void AddRingsToScene();
  void CopyRingsFromScene();
  void RemoveRingsFromScene();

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
  Task LoadMission();
  // The saved record of a level, or null.
  LevelDataStore* LevelRecord(int LevelID) const;
  void StartLoading();
  void ShowResultReadouts(const CompletionRecord& r, int savedStars);
  void CreateObjectiveMarkers(LevelDataHandler& handler);
  // The runway object a spawn point belongs to, or null for a level's own spawn points.
  GameObject* SpawnAirportObject() const;
  int PayForCompletion(CompletionRecord& r);
  void CompleteTraining();
  bool FinishMissionLoad();
};

}  // namespace tv
