// Mission objectives: which airports are switched on, where the aircraft starts, and how a stop
// in a landing zone moves the mission on.
#include "flight/FlightManager.h"
#include "missions/LevelDataHandler.h"
#include "missions/LevelManager.h"
#include "missions/RunwayData.h"
#include "platform/core/Log.h"
#include "platform/core/Mathf.h"
#include "platform/core/Random.h"
#include "platform/scene/Transform.h"
#include "shell/TimerManager.h"
#include "ui/MessageLogManager.h"
#include "views/MinimapManager.h"

namespace tv {

namespace {
using M = MinimapManager;

// Null when the entry has no object or the object carries no RunwayData. Callers skip such
// entries.
RunwayData* RunwayOf(const AirportData& a) { return a.Obj ? a.Obj->GetComponent<RunwayData>() : nullptr; }

// An object at the top of the scene gives null, and so does null itself. Where parents are
// compared, two such objects therefore count as having the same parent.
GameObject* ParentOf(GameObject* o) {
  Transform* p = o ? o->GetTransform().Parent() : nullptr;
  return p ? &p->GetGameObject() : nullptr;
}

void SetActive(const Ref<GameObject>& o, bool active) {
  if (GameObject* obj = o.Get()) obj->SetActive(active);
}

// Passes the entry's colour and mode to the runway's lights; a runway without a light handler
// stays as it is.
void Light(const AirportData& a, RunwayData& runway) {
  if (RunwayLightFlash* lights = runway.RunwayLightHandler.Get()) {
    lights->SetColor(a.RunwayLightColor);
    lights->SetRunwayMode(a.RunwayMode);
  }
}

// A uniform draw among the indices that pass; -1 when none does.
template <class Pred>
int DrawEligible(int count, Pred eligible) {
  std::vector<int> pool;
  for (int i = 0; i < count; ++i)
    if (eligible(i)) pool.push_back(i);
  if (pool.empty()) return -1;
  // Draws a place in the pool, not an index: with indices 1 and 3 eligible, place 1 yields index
  // 3.
  return pool[static_cast<size_t>(Random::Shared().Range(0, static_cast<int>(pool.size())))];
}

constexpr const char* kTooFewDestinations =
    "Not enough DestinationAirports set to safely select a random airport! Make sure you didn't forget to setup "
    "destinations for this mission!";
}  // namespace

// Puts a landing zone on the minimap. Old ones are not removed here, so the Advance methods clear
// them first. A later zone is slightly more transparent than the first.
void LevelManager::MarkLandingZone(const Vector3& location, bool later) {
  if (MinimapManager* map = MinimapManager::Instance)
    map->CreateMarker(M::MarkerType::LandingZone, true, false, true, M::MarkerStates::Hidden,
                      M::MarkerSprites::LandingZone, M::MarkerSprites::DefaultOffScreen, location,
                      {1.75f, 1.75f, 1.75f}, Color(1, 1, 1, later ? 0.8f : 0.9f));
}

// Gives the airport the flight started from, or null when the chosen spawn point does not sit
// below an object with RunwayData, such as a free point of the level content.
GameObject* LevelManager::SpawnAirportObject() const {
  LevelDataHandler* h = CurLevelDataHandler.Get();
  GameObject* parent = h ? ParentOf(h->SelectedSpawnPoint.Get()) : nullptr;
  return parent && parent->GetComponent<RunwayData>() ? parent : nullptr;
}

// Joins the catalogue's runways with the points of the level content, picks the start and chooses
// the first destination. FinishMissionLoad must have set CurLevelDataHandler before. A free flight
// stops after the start, since it has no goals.
void LevelManager::SetUpAirportsAndGoals() {
  LevelDataHandler* h = CurLevelDataHandler.Get();
  TV_ERR_FAIL_COND_MSG(!h, "LevelManager: the level content has no LevelDataHandler (CurLevelDataHandler)");
  if (!ValidLevel(ActiveLevelID)) return;
  const LevelData& L = Levels[static_cast<size_t>(ActiveLevelID)];
  std::vector<Ref<GameObject>> spawns;
  for (const AirportData& a : L.SpawnAirports) {
    RunwayData* runway = RunwayOf(a);
    if (!runway) {
      Log::Warning("Level " + std::to_string(ActiveLevelID) + ": spawn airport " + std::to_string(a.AirportID) +
                   " runway " + std::to_string(a.RunwayIndex) + " has no mission object");
      continue;
    }
    // Spawn airports begin switched off, along with their landing points, so a start does not
    // count as a place to land.
    a.Obj->SetActive(false);
    SetActive(runway->RunwayPos, false);
    // A runway in Reverse mode is used from its other end and so has its own spawn point.
    spawns.push_back(a.RunwayMode == LevelEnums::RunwayModes::Reverse ? runway->SpawnPosBkwd : runway->SpawnPosFwd);
    Light(a, *runway);
  }
  spawns.insert(spawns.end(), h->SpawnPoints.begin(), h->SpawnPoints.end());
  // The joined list must be in place before SelectSpawnPoint, and the start it selects is needed
  // by everything below.
  h->SpawnPoints = std::move(spawns);
  h->SelectSpawnPoint();
  if (IsLevelFreeFlight(ActiveLevelID)) return;

  GameObject* start = ParentOf(h->SelectedSpawnPoint.Get());
  std::vector<Ref<GameObject>> goals;
  for (const AirportData& d : L.DestinationAirport) {
    RunwayData* runway = RunwayOf(d);
    // The airport the aircraft stands on must be neither a goal nor switched off.
    if (!runway || d.Obj.Get() == start) continue;
    d.Obj->SetActive(false);
    // The landing point is ready while its airport is still off; switching on the airport is then
    // enough to open it.
    SetActive(runway->RunwayPos, true);
    goals.push_back(runway->RunwayPos);
    Light(d, *runway);
  }
  int chosen = 0;
  const int count = static_cast<int>(L.DestinationAirport.size());
  if (IsAirportHoppingLevel()) {
    GameObject* startAirport = SpawnAirportObject();
    // Hopping draws a first destination only from four or more entries. The start itself and those
    // sharing its parent are left out, so the first hop leads somewhere else. When nothing can be
    // drawn, entry 0 is taken.
    const int drawn = count >= 4
                          ? DrawEligible(count,
                                         [&](int i) {
                                           GameObject* o = L.DestinationAirport[static_cast<size_t>(i)].Obj.Get();
                                           return o && o != startAirport && ParentOf(o) != ParentOf(startAirport);
                                         })
                          : -1;
    if (drawn < 0) Log::Warning(kTooFewDestinations);
    chosen = drawn < 0 ? 0 : drawn;
  }
  // Despite the name this is an index into DestinationAirport, not an AirportID, and
  // AdvanceAirportHop uses it as such.
  LastDestinationAirportID = chosen;
  // False for a level without destinations, where chosen is 0 and so is count.
  if (chosen < count) {
    const AirportData& d = L.DestinationAirport[static_cast<size_t>(chosen)];
    if (GameObject* airport = d.Obj.Get()) {
      // The loop above switched the destinations off; this one alone comes back on.
      airport->SetActive(true);
      if (FlightManager::Instance)
        FlightManager::Instance->CurrentTargetDestination = airport->GetTransform().Position();
      MarkLandingZone(airport->GetTransform().Position(), false);
    }
  }
  goals.insert(goals.end(), h->GoalPositions.begin(), h->GoalPositions.end());
  // Catalogue goals come first and those of the content after them, which is the order AdvanceGoal
  // works through.
  h->GoalPositions = std::move(goals);
}

// Called for a landing at the current destination: closes the airport left behind, draws the next
// one, adds time and moves the marker. The airport just reached stays on, because the aircraft is
// standing on it, and goes dark one hop later.
void LevelManager::AdvanceAirportHop(FlightManager& fm) {
  if (!ValidLevel(ActiveLevelID)) return;
  const std::vector<AirportData>& D = Levels[static_cast<size_t>(ActiveLevelID)].DestinationAirport;
  const int count = static_cast<int>(D.size());
  // Gives null for an index outside the list, including the -1 that a mission begins with.
  auto at = [&](int i) -> const AirportData* { return i >= 0 && i < count ? &D[static_cast<size_t>(i)] : nullptr; };
  const AirportData* reached = at(LastDestinationAirportID);
  GameObject* reachedParent = reached ? ParentOf(reached->Obj.Get()) : nullptr;
  fm.LeaveLandingZone();
  // The airport left behind goes dark; a start that was no airport leaves nothing to switch off.
  if (ActiveLevelStage == 0) {
    // On the first hop the departure is the spawn airport; after that it is the destination before
    // last, kept in SelectedSpawnAirportID.
    if (GameObject* departure = SpawnAirportObject()) departure->SetActive(false);
  } else if (const AirportData* departure = at(SelectedSpawnAirportID)) {
    SetActive(departure->Obj, false);
  }
  // Only the landing point goes off, so the same stop cannot count twice while the airport itself
  // stays visible.
  if (RunwayData* runway = reached ? RunwayOf(*reached) : nullptr) SetActive(runway->RunwayPos, false);
  int next = DrawEligible(count, [&](int i) {
    // Leaves out entries that share the reached airport's parent, and with them the reached
    // airport itself.
    return D[static_cast<size_t>(i)].Obj && ParentOf(D[static_cast<size_t>(i)].Obj.Get()) != reachedParent;
  });
  if (next < 0) {
    Log::Warning(kTooFewDestinations);
    next = 0;
  }
  // The reached airport becomes the next departure, so this must come before the new index
  // overwrites it. Arriving at 2 with 5 drawn leaves 2 as departure and 5 as destination.
  SelectedSpawnAirportID = LastDestinationAirportID;
  LastDestinationAirportID = next;
  // The least extra time shrinks by 5 per stage down to 20: stage 0 gives 100, stage 4 gives 80,
  // stage 16 and beyond 20. It uses the stage before the increment below.
  const int low = std::max(20, std::min(100, 100 - 5 * ActiveLevelStage));
  if (TimerManager::Instance) TimerManager::Instance->AddTime(Random::Shared().Range(low, 150), true);
  ++ActiveLevelStage;
  if (MinimapManager::Instance) MinimapManager::Instance->ClearMarkers(M::MarkerType::LandingZone);
  if (const AirportData* target = at(next)) {
    SetActive(target->Obj, true);
    if (RunwayData* runway = RunwayOf(*target)) SetActive(runway->RunwayPos, true);
    if (GameObject* airport = target->Obj.Get()) {
      MarkLandingZone(airport->GetTransform().Position(), true);
      // The way to the next airport (the arrow would point at the one just reached).
      fm.CurrentTargetDestination = airport->GetTransform().Position();
    }
  }
  // Done last, when the airports have been switched.
  RefreshFlares();
}

// Moves an ordinary mission from goal ActiveLevelStage to the one after it, switching the airports
// around the points.
void LevelManager::AdvanceGoal(FlightManager& fm) {
  LevelDataHandler* h = CurLevelDataHandler.Get();
  TV_ERR_FAIL_COND_MSG(!h, "LevelManager: no CurLevelDataHandler to take the next goal from");
  const std::vector<Ref<GameObject>>& goals = h->GoalPositions;
  const size_t stage = static_cast<size_t>(ActiveLevelStage);
  // Nothing follows the last goal: with three goals, stages 0 and 1 move on and stage 2 returns.
  // An empty list returns as well.
  if (stage + 1 >= goals.size()) return;
  // Leaving the start hides the spawn point itself, not its parent.
  if (stage == 0)
    SetActive(h->SelectedSpawnPoint, false);
  else if (GameObject* parent = ParentOf(goals[stage].Get()))
    parent->SetActive(false);
  MessageLogManager::Post("GPS 更新下一个目的地!", MessageLogManager::MessageType::Success, true);
  if (GameObject* parent = ParentOf(goals[stage].Get())) parent->SetActive(false);
  ++ActiveLevelStage;
  fm.LeaveLandingZone();
  if (MinimapManager::Instance) MinimapManager::Instance->ClearMarkers(M::MarkerType::LandingZone);
  // stage still holds the value from before the increment, so stage + 1 is the new goal.
  if (GameObject* goal = goals[stage + 1].Get()) {
    if (GameObject* parent = ParentOf(goal)) parent->SetActive(true);
    MarkLandingZone(goal->GetTransform().Position(), true);
    // The way to the new goal (the arrow would point at the one just reached).
    fm.CurrentTargetDestination = goal->GetTransform().Position();
  }
  RefreshFlares();
}

}  // namespace tv
