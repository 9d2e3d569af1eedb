// The life of a mission: preparing and loading it, and closing it as a win, a failure, a quit,
// a retry or a skip.
#include <algorithm>

#include "flight/FlightManager.h"
#include "missions/CollectableHandler.h"
#include "missions/JeepDropManager.h"
#include "missions/LevelDataHandler.h"
#include "missions/LevelManager.h"
#include "missions/ScoreJudgement.h"
#include "missions/ScoreReadouts.h"
#include "missions/WaypointHandler.h"
#include "persistence/SaveDataManager.h"
#include "persistence/economy/CoinsManager.h"
#include "platform/core/Log.h"
#include "platform/loop/Engine.h"
#include "platform/loop/Time.h"
#include "platform/render/FlareBatch.h"
#include "platform/scene/Transform.h"
#include "roster/PlaneManager.h"
#include "shell/GameManager.h"
#include "shell/TimerManager.h"
#include "tutorial/TutorialManager.h"
#include "ui/MenuScreenManager.h"
#include "ui/MessagePopupHandler.h"
#include "ui/QuestionPopupManager.h"
#include "ui/SoundManager.h"
#include "views/MinimapManager.h"
#include "world/SkyboxManager.h"

namespace tv {

namespace {
using Screens = MenuScreenManager::ScreenNames;
using M = MinimapManager;

// Quietly does nothing without a MenuScreenManager. With closeOthers false the screen is laid over
// those already open, as the loading and result screens are; true leaves it as the one open
// screen.
void Open(Screens s, bool closeOthers) {
  if (MenuScreenManager* screens = MenuScreenManager::Instance) screens->OpenScreen(s, closeOthers);
}

// Writes one slot at once. The managers change their records in memory first, so a call placed
// before the change would store the old values.
void Save(SaveDataTypes slot) {
  if (SaveDataManager* sdm = SaveDataManager::Instance) sdm->SaveSingle(slot);
}

// Both endings of a flight, LevelComplete and LevelFailed, come through here, so a warning sound
// that is added to the flight must also join this list or it keeps sounding over the result
// screen.
void StopAlarms() {
  SoundManager* sound = SoundManager::Instance;
  TV_ERR_FAIL_COND_MSG(!sound, "LevelManager: no SoundManager to stop the alarms");
  using S = SoundManager::SoundList;
  for (S s : {S::PullUpWarn, S::FireAlarm, S::ClockAlarm, S::Alarm1, S::Alarm2, S::TerrainWarn}) sound->StopSound(s);
}

void ShowTopBar() {
  GameManager* gm = GameManager::Instance;
  if (gm && gm->TopBarObject) gm->TopBarObject->SetActive(true);
}

void EndControl() {
  if (FlightManager::Instance) FlightManager::Instance->IsControllable = false;
}

// A plane index outside the saved list counts as untrained, and so does a missing save manager.
// That covers -1, the value CurrentPlane has between flights.
bool IsTrained(int plane) {
  const SaveDataManager* sdm = SaveDataManager::Instance;
  return sdm && plane >= 0 && plane < static_cast<int>(sdm->PlaneInfo.size()) &&
         sdm->PlaneInfo[static_cast<size_t>(plane)].HasCompletedTraining;
}

// Works on the parent because spawn and goal points sit below the airport object that is to be
// switched. A dead reference or a point without a parent is left alone.
void SetParentActive(const Ref<GameObject>& point, bool active) {
  if (GameObject* p = point.Get())
    if (Transform* parent = p->GetTransform().Parent()) parent->GetGameObject().SetActive(active);
}
}  // namespace

// Checks the id against the catalogue and also against the saved list, which may be the shorter of
// the two. Callers must handle null. The pointer goes straight into LevelInfo, so it must not be
// kept across anything that resizes that list.
LevelDataStore* LevelManager::LevelRecord(int id) const {
  SaveDataManager* sdm = SaveDataManager::Instance;
  if (!sdm || !ValidLevel(id) || id >= static_cast<int>(sdm->LevelInfo.size())) return nullptr;
  return &sdm->LevelInfo[static_cast<size_t>(id)];
}

void LevelManager::RefreshFlares() {
  for (FlareBatch* batch : {PrimaryFlaresBatch.Get(), MinimapFlaresBatch.Get()})
    if (batch) batch->Refresh();
}

// Training runs as level 0 and, unlike PrepareMission, counts no attempt and saves nothing. The
// score, stage and destination are reset before StartLoading so that nothing of the flight before
// carries over.
void LevelManager::PrepareTrainingMission(int PlaneID) {
  if (PlaneManager::Instance) PlaneManager::Instance->CurrentPlane = PlaneID;
  ActiveLevelStage = 0;
  LastDestinationAirportID = -1;
  ActiveLevelID = 0;
  if (ScoreJudgement::Instance) ScoreJudgement::Instance->ResetAllValues();
  if (TutorialManager::Instance) TutorialManager::Instance->ResetTutorials();
  if (SkyboxManager::Instance) SkyboxManager::Instance->SetWantedTime(9);
  if (SoundManager::Instance) SoundManager::Instance->FadeOutAudio(SoundManager::SoundList::MenuMusic, false);
  StartLoading();
}

// Sets up the state that LoadMission reads later: the plane, the level id and stage 0. A retry
// comes through here as well, so it counts as a new attempt.
void LevelManager::PrepareMission(int PlaneID, int LevelID) {
  if (PlaneManager::Instance) PlaneManager::Instance->CurrentPlane = PlaneID;
  ActiveLevelStage = 0;
  LastDestinationAirportID = -1;
  ActiveLevelID = LevelID;
  if (ScoreJudgement::Instance) ScoreJudgement::Instance->ResetAllValues();
  if (TutorialManager::Instance) TutorialManager::Instance->ResetTutorials();
  if (SoundManager::Instance) SoundManager::Instance->FadeOutAudio(SoundManager::SoundList::MenuMusic, false);
  // Counted before loading begins and stored by the level save below, so a flight that is
  // abandoned halfway still counts.
  if (LevelDataStore* record = LevelRecord(LevelID)) record->TotalAttempts += 1;
  SaveDataManager* sdm = SaveDataManager::Instance;
  // A negative FirstFreeFlight means none has been flown yet. Once a level id is stored the test
  // fails, so later free flights leave the first one in place.
  if (sdm && IsLevelFreeFlight(LevelID) && sdm->PlayerAnalytics.FirstFreeFlight < 0) {
    sdm->PlayerAnalytics.FirstFreeFlight = LevelID;
    Save(SaveDataTypes::SavedData_Analytics);
  }
  Save(SaveDataTypes::SavedData_Level);
  StartLoading();
}

void LevelManager::StartLoading() {
  // A new load replaces one still under way (a retry pressed during loading).
  StopAllTasks();
  StartTask(LoadMission());
}

// Runs over several frames: loading screen, world objects, rings, level content, then the flight
// itself. ActiveLevelID must be set before it starts. Both failure paths put the half-made flight
// away through QuitLevel and return to the level selection.
Task LevelManager::LoadMission() {
  // The flight before may have left another time scale behind, such as its double speed.
  Time::SetTimeScale(1);
  co_await EndOfFrame{};
  // Dropped before the new content exists, so code running during the load finds no handler
  // instead of the last mission's.
  CurLevelDataHandler.Reset();
  DifficultyChangedDuringLevel = false;
  SetLevelState(PlayerLevelStates::Loading);
  Open(Screens::Loading, false);
  co_await WaitSeconds(0.5);
  co_await EndOfFrame{};
  MenuScreenManager* screens = MenuScreenManager::Instance;
  if (SkyboxManager::Instance) SkyboxManager::Instance->SetTimeAsWanted();
  if (screens && screens->MainMap) screens->MainMap->SetActive(true);
  co_await EndOfFrame{};
  if (screens)
    for (const Ref<GameObject>& o : screens->IngameOnlyObjects) {
      if (GameObject* obj = o.Get())
        obj->SetActive(true);
      else
        Log::Warning("MenuScreenManager has a null object in the IngameObjects list!");
    }
  // Free flights bring their rings; every other mission starts without.
  PlaceRingsForLevel();
  // The content is found by name alone: level 12 is the prefix followed by "12". FinishMissionLoad
  // builds the same name, so the two must change together.
  const std::string name = LevelResourcePrefix + std::to_string(ActiveLevelID);
  Resources& resources = Engine::Current().GetResources();
  if (!resources.HasTemplate(name)) {
    // Waiting for a resource that never comes would leave the player on the loading screen.
    Log::Error("The content of level " + std::to_string(ActiveLevelID) + " (" + name + ") does not exist");
    // The map, the ingame objects and perhaps the rings are already in place by now, and QuitLevel
    // takes them down again.
    QuitLevel();
    Open(Screens::LevelSelect, true);
    co_return;
  }
  // The request is a local of the task and so lives on while the task is suspended in the wait.
  auto request = resources.LoadAsync(name);
  co_await WaitFor(request);
  // On false, FinishMissionLoad has already quit the level and opened the level selection, so
  // nothing is left to do here.
  if (!FinishMissionLoad()) co_return;
  RefreshFlares();
  co_await EndOfFrame{};
  // Closes the other screens, and with them the loading screen that has covered the work so far.
  Open(Screens::Ingame, true);
  if (FlightManager::Instance) FlightManager::Instance->StartLevel();
  if (LevelDataHandler* handler = CurLevelDataHandler.Get()) CreateObjectiveMarkers(*handler);
  // Asks about plane 0, not the plane being flown: until that one has finished its training, the
  // choice of controls is laid over the flight and the tutorials wait behind it.
  if (!IsTrained(0)) {
    Open(Screens::ControlSelection, false);
    if (TutorialManager::Instance) TutorialManager::Instance->SetTutorialsPaused(true);
  }
}

// Builds the loaded template and hands its LevelDataHandler to the flight and the timer. Returns
// false when the template is missing, does not instantiate or carries no handler; the level has
// then been quit already.
bool LevelManager::FinishMissionLoad() {
  const std::string name = LevelResourcePrefix + std::to_string(ActiveLevelID);
  const TemplateBuilder* build = Engine::Current().GetResources().FindTemplate(name);
  GameObject* content = build ? GetScene().Instantiate(*build) : nullptr;
  LevelDataHandler* handler = content ? content->GetComponent<LevelDataHandler>() : nullptr;
  if (!handler) {
    Log::Error("The content of level " + std::to_string(ActiveLevelID) + " (" + name + ") did not build");
    // Has to be destroyed here: IngameMapData is not set yet, so QuitLevel would not find this
    // object.
    if (content) GetScene().Destroy(content);
    QuitLevel();
    Open(Screens::LevelSelect, true);
    return false;
  }
  // Both references must be set before SetUpAirportsAndGoals, which takes the handler from
  // CurLevelDataHandler. IngameMapData is what QuitLevel later destroys.
  IngameMapData = content;
  CurLevelDataHandler = handler;
  SetUpAirportsAndGoals();
  FlightManager* fm = FlightManager::Instance;
  if (fm) fm->LoadedLevelHandler = handler;
  if (TimerManager* timer = TimerManager::Instance) {
    // The time is set before the timer starts running. An untimed level gets its time too, but the
    // clock stands still.
    timer->TimeRemaining = handler->TotalLevelTime;
    timer->SetTimerRunning(handler->IsLevelTimed);
  }
  // The mode is on for land planes and off for seaplanes. Without a FlightManager the aircraft is
  // treated as a land plane.
  SetWaterTriggerMode(!(fm && fm->CurrentIsSeaPlane()));
  return true;
}

// Gives each collectable and waypoint of the content its minimap marker. A collectable keeps the
// id of its marker in MarkerID; waypoint ids are not kept.
void LevelManager::CreateObjectiveMarkers(LevelDataHandler& handler) {
  MinimapManager* map = MinimapManager::Instance;
  TV_ERR_FAIL_COND_MSG(!map, "LevelManager: no MinimapManager for the objective markers");
  for (const Ref<CollectableHandler>& c : handler.Collectables)
    if (CollectableHandler* star = c.Get())
      star->MarkerID = map->CreateMarker(M::MarkerType::Collectable, false, false, false, M::MarkerStates::Hidden,
                                         M::MarkerSprites::Collectable, M::MarkerSprites::Collectable,
                                         star->GetTransform().Position(), {1.5f, 1.5f, 1.5f}, Color(1, 1, 1, 0.9f));
  // An empty entry still gets a marker, at a default position, so there is one waypoint marker for
  // each entry and in the same order.
  for (const Ref<WaypointHandler>& w : handler.Waypoints) {
    WaypointHandler* gate = w.Get();
    const bool active = gate && gate->WaypointState == WaypointHandler::WaypointStates::Active;
    // The gate to fly next stands out from the start (its marker did not exist when it was
    // made the active one).
    map->CreateMarker(M::MarkerType::Waypoint, active, false, true, M::MarkerStates::Hidden, M::MarkerSprites::Waypoint,
                      M::MarkerSprites::DefaultOffScreen, gate ? gate->GetTransform().Position() : Vector3(),
                      {1.5f, 1.5f, 1.5f}, active ? Color(1, 0.5f, 0.5f, 0.9f) : Color(1, 0.5f, 0.5f, 0.5f));
  }
}

// Ends a flight as a win: score, stars, pay, readouts, save and finally QuitLevel. Training
// branches off early to CompleteTraining and is paid nothing. The order matters, because the later
// steps read what the earlier ones put into the record r.
void LevelManager::LevelComplete() {
  // Once per flight: a second arrival (or the timer) after the end changes nothing.
  if (ActiveLevelState != PlayerLevelStates::Ingame) return;
  ShowTopBar();
  CompletionRecord r;
  // Without a judge the score is 1, which is worth the full two stars below.
  r.Score = ScoreJudgement::Instance ? ScoreJudgement::Instance->GeneratePilotReport() : 1.0f;
  if (SaveDataManager* sdm = SaveDataManager::Instance) {
    sdm->PlayerAnalytics.TotalCompleted += 1;
    Save(SaveDataTypes::SavedData_Analytics);
  }
  StopAlarms();
  EndControl();
  // Flying alone earns at most two stars: 0.8 gives 2, 0.79 gives 1, 0.6 gives 1 and 0.59 gives 0.
  // The third is the bonus star added in PayForCompletion.
  if (ActiveLevelID > 0) r.Stars = r.Score >= 0.8f ? 2 : r.Score >= 0.6f ? 1 : 0;
  Log::Info("Level " + std::to_string(ActiveLevelID) + " complete");
  if (ActiveLevelID <= 0) {
    LastCompletion = r;
    CompleteTraining();
    return;
  }
  SetLevelState(PlayerLevelStates::Win);
  Open(Screens::Pass, false);
  LevelDataStore* record = LevelRecord(ActiveLevelID);
  // Must run before HasCompleted is set below, otherwise the question would not appear even on the
  // first completion.
  if (ActiveLevelID == 39 && record && !record->HasCompleted && QuestionPopupManager::Instance)
    QuestionPopupManager::Instance->SetValues(
        "Well done!",
        "You've completed the final mission! Hold onto the game as there's [c][FF3333]more exciting levels coming "
        "soon![-][/c]\n\nTo help us get these levels to you sooner don't forget to \n[c][FF3333]rate the game 5 "
        "stars![-][/c]",
        QuestionPopupManager::QuestionTypes::FinalRateGame, "Rate now!", "Return to menu");
  if (record) record->HasCompleted = true;
  if (!IsLevelFreeFlight(ActiveLevelID)) {
    // Read before PayForCompletion raises StarsUnlocked; afterwards the old count is gone and the
    // hint for the player would compare the new stars with themselves.
    const int savedStars = record ? record->StarsUnlocked : 0;
    PayForCompletion(r);
    ShowResultReadouts(r, savedStars);
  }
  // Copied after the pay, which fills in the stars, bonuses and amount.
  LastCompletion = r;
  Save(SaveDataTypes::SavedData_Level);
  if (GameManager::Instance) GameManager::Instance->CalculateLoadedStars();
  UpdateLevelList();
  // Comes last because the pay above still needs the flight's bonus star. It also moves the state
  // from Win to Menu, while ActiveLevelID stays as it is for RetryLevel.
  QuitLevel();
}

// Works out the pay, gives the coins and raises the saved stars, leaving each part in r for the
// readouts. Call it once per win: each call adds the bonus star to r.Stars and pays again. A level
// outside the catalogue returns 0 and leaves r untouched.
int LevelManager::PayForCompletion(CompletionRecord& r) {
  if (!ValidLevel(ActiveLevelID)) {
    Log::Error("Level " + std::to_string(ActiveLevelID) + " is not in the catalogue: nothing is paid");
    return 0;
  }
  const LevelData& level = Levels[static_cast<size_t>(ActiveLevelID)];
  LevelDataStore* record = LevelRecord(ActiveLevelID);
  const int saved = record ? record->StarsUnlocked : 0;
  r.BonusStar = FlightManager::Instance && FlightManager::Instance->BonusStarCollected;
  if (r.BonusStar) r.Stars += 1;
  // Pays for stars not earned before. With 1 saved and 3 flown, 2 are new; with 3 saved and 2
  // flown the difference is -1 and is raised to 0, so a weaker repeat costs nothing.
  r.NewStars = std::clamp(r.Stars - saved, 0, 3);
  r.BaseReward = level.BaseReward;
  r.RewardPerStar = level.RewardPerStar;
  // With a base of 1000, 200 per star and 2 new stars this is 1400. A repeat without new stars
  // still earns the base.
  int amount = level.BaseReward + r.NewStars * level.RewardPerStar;
  const SaveDataManager* sdm = SaveDataManager::Instance;
  // Changing the difficulty during the flight forfeits just this bonus; the base, star and stage
  // pay stay.
  if (DifficultyChangedDuringLevel) {
    r.DifficultyBonus = 0;
    if (MessagePopupHandler::Instance)
      MessagePopupHandler::Instance->SetValues("没有奖励", "当您在任务期间更改难度时，您将不会获得此难度的奖励!",
                                               "点击继续!", false);
  } else if (sdm) {
    switch (sdm->PlayerSettings.DifficultyLevel) {
      case DifficultyLevels::Normal: r.DifficultyBonus = amount / 5; break;
      case DifficultyLevels::Hard: r.DifficultyBonus = amount / 10; break;
      default: r.DifficultyBonus = 0; break;
    }
  }
  // The bonus was taken from the base and star pay, so the stage bonus added below does not
  // enlarge it.
  amount += r.DifficultyBonus;
  // Levels 11 and 39 also pay for each stage reached: 4 stages on level 11 add 4 * 1500 = 6000.
  if (ActiveLevelID == 11) r.StageBonus = ActiveLevelStage * 1500;
  if (ActiveLevelID == 39) r.StageBonus = ActiveLevelStage * 3000;
  amount += r.StageBonus;
  r.Amount = amount;
  if (CoinsManager::Instance) CoinsManager::Instance->GiveCoins(amount);
  if (record) {
    // The saved count only goes up, so the best result stands and the same stars cannot be paid
    // twice.
    if (record->StarsUnlocked < r.Stars) record->StarsUnlocked = r.Stars;
    record->TotalMoneyEarned += amount;
  }
  return amount;
}

// savedStars is the count from before this flight and has to be passed in, since the level's
// record already holds the new one.
void LevelManager::ShowResultReadouts(const CompletionRecord& r, int savedStars) {
  if (DisplayMoneyEarned::Instance) DisplayMoneyEarned::Instance->SetMoneyEarned(r.Amount, r.DifficultyBonus);
  if (DisplayStarsUnlockedLabel::Instance)
    DisplayStarsUnlockedLabel::Instance->SetDisplayStarsUnlocked(r.NewStars, r.Score);
  if (Display5StarsHint::Instance) Display5StarsHint::Instance->UpdateMessage(r.BonusStar, savedStars);
}

// Marks the plane just flown as trained, then leads back to the mission the player was about to
// fly, or to the level selection when there was none.
void LevelManager::CompleteTraining() {
  if (MessagePopupHandler::Instance)
    MessagePopupHandler::Instance->SetValues("教程完成!", "你成功的完成了教程!\n祝你好运!", "点击继续!", false);
  // Read before QuitLevel, which sets CurrentPlane to -1.
  const int plane = PlaneManager::Instance ? PlaneManager::Instance->CurrentPlane : -1;
  if (SaveDataManager* sdm = SaveDataManager::Instance;
      sdm && plane >= 0 && plane < static_cast<int>(sdm->PlaneInfo.size())) {
    sdm->PlaneInfo[static_cast<size_t>(plane)].HasCompletedTraining = true;
    Save(SaveDataTypes::SavedData_Plane);
  }
  QuitLevel();
  // The briefed level becomes active only after QuitLevel. Set earlier, it would have the
  // training's flying time added to its own record.
  if (LastBriefLevel > 0) {
    SetLevelState(PlayerLevelStates::PlaneSelection);
    ActiveLevelID = LastBriefLevel;
    Open(Screens::PlaneSelect, true);
  } else {
    SetLevelState(PlayerLevelStates::Menu);
    Open(Screens::LevelSelect, true);
  }
}

// Ends a flight as a failure. With ShowScreen false the state stays Ingame, so a further call can
// pass the check below; HasCountedFailureThisFlight keeps that one from being counted again.
void LevelManager::LevelFailed(FailureReason reason, bool ShowScreen) {
  if (ActiveLevelState != PlayerLevelStates::Ingame) return;
  if (ShowScreen) ShowTopBar();
  StopAlarms();
  EndControl();
  LastFailureReason = reason;
  // A second reason in the same flight (the clock after a crash) ends it but is not counted.
  const bool count = !HasCountedFailureThisFlight;
  HasCountedFailureThisFlight = true;
  LevelDataStore* record = LevelRecord(ActiveLevelID);
  if (count) {
    ++TotalFailsThisSession;
    if (SaveDataManager* sdm = SaveDataManager::Instance) sdm->PlayerAnalytics.TotalFails += 1;
    if (record) record->TotalFails += 1;
    // The count was raised just above, so the offer to skip a boss level first comes with its
    // fifth failure and returns with each one after it.
    if (record && IsLevelBossLevel(ActiveLevelID) && record->TotalFails > 4 && QuestionPopupManager::Instance)
      QuestionPopupManager::Instance->SetValues("Skip this level?",
                                                "Having trouble completing this flight? Would you like to skip "
                                                "it?\n\n[c][FF3333](You won't earn stars or money "
                                                "for skipping levels, but you can retry them at any time!)[-][/c]",
                                                QuestionPopupManager::QuestionTypes::AskSkipLevel, "Skip Level",
                                                "Keep Playing");
  }
  if (ShowScreen) {
    SetLevelState(PlayerLevelStates::Fail);
    // The training screen is for level 0 while plane 0 is still untrained. Someone who repeats the
    // training later gets the ordinary failure screen.
    Open(ActiveLevelID == 0 && !IsTrained(0) ? Screens::TrainingFail : Screens::Fail, false);
  }
  // A repeated failure changed no counters, so there is nothing to store.
  if (count) {
    Save(SaveDataTypes::SavedData_Analytics);
    Save(SaveDataTypes::SavedData_Level);
  }
  if (ShowScreen) {
    if (DisplayShortFailureReason::Instance) DisplayShortFailureReason::Instance->SetShortFailReason(reason);
    if (DisplayFailTips::Instance) DisplayFailTips::Instance->SetFailTipsReason(reason);
  }
  UpdateLevelList();
}

// Running out of time is a win on an airport hopping level once three hops are made, and a failure
// anywhere else. At stage 2 it still fails; at stage 3 it completes.
void LevelManager::OutOfTime() {
  EndControl();
  if (IsAirportHoppingLevel() && ActiveLevelStage >= 3)
    LevelComplete();
  else
    LevelFailed(FailureReason::TimeUp, true);
}

// Puts the whole flight away and returns to the menu state. It also runs after a win, after a
// failed load and before each retry, so every step has to cope with parts that are missing or
// already gone. ActiveLevelID is kept.
void LevelManager::QuitLevel() {
  FlightManager* fm = FlightManager::Instance;
  // Training, as level 0, has no flying time recorded.
  if (ActiveLevelID > 0)
    if (LevelDataStore* record = LevelRecord(ActiveLevelID)) {
      record->TotalTimePlayed += fm ? fm->TotalTimeInLevel : 0;
      Save(SaveDataTypes::SavedData_Level);
      UpdateLevelList();
    }
  // Needs the handler's lists, so it must come before the content is destroyed. The lists also
  // hold runways from the level catalogue, which do not go away with the content and have to be
  // switched off here.
  if (LevelDataHandler* handler = CurLevelDataHandler.Get()) {
    for (const Ref<GameObject>& p : handler->SpawnPoints) SetParentActive(p, false);
    for (const Ref<GameObject>& g : handler->GoalPositions) SetParentActive(g, false);
  }
  SetLevelState(PlayerLevelStates::Menu);
  MenuScreenManager* screens = MenuScreenManager::Instance;
  if (screens && screens->IsScreenOpen(Screens::Ingame)) screens->CloseScreen(Screens::Ingame);
  if (GameManager::Instance) GameManager::Instance->UpdateControlsIngame();
  ShowTopBar();
  if (PlaneManager::Instance) PlaneManager::Instance->HideAllPlaneSelectPlanes();
  if (fm) fm->ResetPlane();
  if (TutorialManager::Instance) TutorialManager::Instance->ResetTutorials();
  if (MinimapManager::Instance) MinimapManager::Instance->ClearAllMarkers();
  // From here on the plane of the flight is unknown; callers that need it, such as RetryLevel and
  // CompleteTraining, read it beforehand.
  if (PlaneManager::Instance) PlaneManager::Instance->CurrentPlane = -1;
  if (SoundManager::Instance) SoundManager::Instance->PlaySound(SoundManager::SoundList::MenuMusic, 1, 1, true);
  if (screens) {
    if (GameObject* map = screens->MainMap.Get()) map->SetActive(false);
    for (const Ref<GameObject>& o : screens->IngameOnlyObjects)
      if (GameObject* obj = o.Get()) obj->SetActive(false);
  }
  for (std::vector<Ref<GameObject>>* rings : {&CollectableRings, &StartingCollectableRings}) {
    for (const Ref<GameObject>& ring : *rings)
      if (GameObject* r = ring.Get()) GetScene().Destroy(r);
    // The lists must be emptied along with the objects, or the next flight would add its rings
    // behind dead references.
    rings->clear();
  }
  if (JeepDropManager::Instance) JeepDropManager::Instance->CleanupJeep();
  if (GameObject* content = IngameMapData.Get()) GetScene().Destroy(content);
  IngameMapData.Reset();
  // Nothing may point at the destroyed content: a second quit (after a win) or the next
  // flight's start would read it.
  CurLevelDataHandler.Reset();
  if (fm) fm->LoadedLevelHandler.Reset();
  if (TimerManager::Instance) TimerManager::Instance->SetTimerRunning(false);
  GameManager* gm = GameManager::Instance;
  // Quitting from the pause menu would otherwise leave the game paused in the menus.
  if (gm && gm->IsPaused) {
    gm->TogglePause(false);
    // The pause kept the double speed of the flight; the menus run at normal speed.
    if (fm) fm->UpdateTimescaleDoubleSpeed();
  }
  UpdateLevelList();
}

// Quits and prepares the same level again with the same plane, from a flight, a failure or a
// finished win.
void LevelManager::RetryLevel() {
  PlaneManager* planes = PlaneManager::Instance;
  SaveDataManager* sdm = SaveDataManager::Instance;
  int plane = planes ? planes->CurrentPlane : -1;
  // After a win the flight has been put away: the aircraft flown last is the one to retry with.
  if (plane < 0 && sdm) plane = sdm->PlayerAnalytics.LastUsedPlaneID;
  // The level and the plane are both taken before QuitLevel, which clears the plane.
  const int level = ActiveLevelID;
  QuitLevel();
  if (level <= 0)
    PrepareTrainingMission(plane);
  else
    PrepareMission(plane, level);
  if (planes) planes->SelectPlane(plane, true);
  if (SkyboxManager::Instance) SkyboxManager::Instance->ReSetTime();
  if (sdm) {
    // Remembered for the next retry after a win, when CurrentPlane is -1 again.
    sdm->PlayerAnalytics.LastUsedPlaneID = plane;
    Save(SaveDataTypes::SavedData_Analytics);
  }
}

// Marks the level as completed without touching its stars or paying coins, so a later real win
// still finds those stars unpaid. QuitLevel works on the active level, not on LevelID.
void LevelManager::SkipLevel(int LevelID) {
  if (LevelDataStore* record = LevelRecord(LevelID)) record->HasCompleted = true;
  Save(SaveDataTypes::SavedData_Level);
  QuitLevel();
  SetLevelState(PlayerLevelStates::Menu);
  // A failure screen may still be open under the question.
  Open(Screens::LevelSelect, true);
}

}  // namespace tv
