/*
 * Brings a lent aircraft onto a runway by polling: Update is called each frame and moves stage_
 * from Waiting through Prepared to Started, or to Failed. Prepare checks everything the flight
 * needs and selects the aircraft; Start, one call later, sets the pose from RunwayStart, clears
 * the menus and starts the level. Start repeats none of Prepare's checks, so it may run only after
 * Prepare has returned true. CheckPlane stands apart: it reads just the roster and needs no
 * running game.
 */
#include "app/TestFlight.h"

#include <cmath>

#include "content/data/ContentLoaders.h"
#include "content/scene/GameScene.h"
#include "flight/FlightHandler.h"
#include "flight/FlightManager.h"
#include "missions/LevelManager.h"
#include "missions/data/LevelData.h"
#include "persistence/SaveDataManager.h"
#include "platform/core/Log.h"
#include "platform/core/Mathf.h"
#include "platform/physics/Physics.h"
#include "roster/PlaneManager.h"
#include "shell/GameManager.h"
#include "ui/MenuScreenManager.h"
#include "ui/MessagePopupHandler.h"
#include "world/SkyboxManager.h"

namespace tv {

TestFlight::Pose TestFlight::RunwayStart(const RunwaySiteData& runway) {
  // Heading 0 points along +Z and 90 along +X, and Position is the middle of the runway. With a
  // length of 2000 and heading 90, the start lies 1000 - 60 = 940 back from the middle towards -X.
  const float rad = runway.Heading * Mathf::Deg2Rad;
  const Vector3 along(std::sin(rad), 0, std::cos(rad));
  Vector3 p = runway.Position - along * (runway.Length * 0.5f - ThresholdInset);
  const uint32_t ground = FlightManager::Instance ? FlightManager::Instance->GroundLayerMask : Physics::AllLayers;
  RaycastHit hit;
  // The ray runs from 500 above the runway's own height to 500 below it and passes through
  // triggers. On a miss the runway's height stands, and the lift below is added either way.
  if (Physics::Raycast(p + Vector3(0, 500, 0), Vector3::Down(), hit, 1000, ground, QueryTriggers::Ignore))
    p.y = hit.point.y;
  p.y += StartLift;
  return {p, Quaternion::Euler(0, runway.Heading, 0)};
}

std::string TestFlight::CheckPlane(const std::filesystem::path& contentDir, int planeId) {
  const std::filesystem::path dir = contentDir.empty() ? DefaultContentDirectory() : contentDir;
  LoadResult<RosterContent> roster = LoadRoster(dir / "roster.json");
  const int count = static_cast<int>(roster.Value.Planes.size());
  // An unreadable roster gives no message here, because its count would make the range
  // meaningless.
  if (!roster.Ok() || (planeId >= 0 && planeId < count)) return "";
  return "there is no aircraft " + std::to_string(planeId) + " (0 to " + std::to_string(count - 1) + ")";
}

bool TestFlight::Prepare(int planeId, const std::vector<AirportSiteData>& airports, std::string& failure) {
  FlightManager* fm = FlightManager::Instance;
  PlaneManager* planes = PlaneManager::Instance;
  if (!fm || !planes || !LevelManager::Instance) {
    failure = "the game scene has no flight";
    return false;
  }
  // The bounds are tested before the list is indexed, and an empty slot in the list counts as no
  // aircraft.
  if (planeId < 0 || planeId >= planes->TotalPlanes || planeId >= static_cast<int>(fm->FlightHandlerList.size()) ||
      !fm->FlightHandlerList[static_cast<size_t>(planeId)]) {
    failure =
        "there is no aircraft " + std::to_string(planeId) + " (0 to " + std::to_string(planes->TotalPlanes - 1) + ")";
    return false;
  }
  // Start takes the front airport and its front runway without looking, so both must exist by now.
  if (airports.empty() || airports.front().Runways.empty()) {
    failure = "airport 0 has no runway";
    return false;
  }
  // Lent for this flight only: the run keeps its preferences in memory and nothing is saved.
  if (SaveDataManager* sdm = SaveDataManager::Instance)
    if (planeId < static_cast<int>(sdm->PlaneInfo.size())) sdm->PlaneInfo[static_cast<size_t>(planeId)].IsOwned = true;
  planes->SelectPlane(planeId, true);
  planes->CurrentPlane = planeId;
  return true;
}

void TestFlight::Start(const std::vector<AirportSiteData>& airports) {
  FlightManager* fm = FlightManager::Instance;
  const RunwaySiteData& runway = airports.front().Runways.front();
  const Pose start = RunwayStart(runway);
  // The pose travels through these two fields, so they are filled before StartLevel.
  fm->StartPosition = start.Position;
  fm->StartRotation = start.Rotation;
  // What a mission's loading does: the sea carries a seaplane and lets any other aircraft in.
  LevelManager::Instance->SetWaterTriggerMode(!fm->CurrentIsSeaPlane());
  // A notice the menu may have opened belongs to the menu, not to the flight.
  if (MessagePopupHandler* popup = MessagePopupHandler::Instance)
    if (popup->IsShowing()) popup->Close();
  // The flight skips the menus: the intro, still sliding in, goes at once.
  if (MenuScreenManager* screens = MenuScreenManager::Instance) {
    screens->ForceCloseAllScreens();
    screens->OpenScreen(MenuScreenManager::ScreenNames::Ingame, true);
  }
  // The training flight's hour and weather, as its mission load sets them.
  if (SkyboxManager* sky = SkyboxManager::Instance) {
    sky->SetWantedTime(9);
    sky->SetTimeAsWanted();
  }
  // The flight's start also resets the chase camera onto the aircraft.
  fm->StartLevel();
  Log::Info("Test flight: aircraft " + std::to_string(fm->CurrentPlaneId()) + " on " + runway.Name);
}

bool TestFlight::Update(const std::vector<AirportSiteData>& airports) {
  switch (stage_) {
    case Stages::Waiting: {
      GameManager* gm = GameManager::Instance;
      if (!gm) return false;
      // Failure is tested before completion, so a failed start-up never reaches Prepare.
      if (gm->StartupFailed()) {
        failure_ = "start-up failed: " + gm->StartupFailure();
        stage_ = Stages::Failed;
      } else if (gm->HasFinishedStartupProcedure) {
        // Prepare writes its reason straight into failure_. Failed is final: later calls just
        // return false.
        stage_ = Prepare(planeId_, airports, failure_) ? Stages::Prepared : Stages::Failed;
      }
      if (stage_ == Stages::Failed) Log::Error("The test flight could not start: " + failure_);
      return false;
    }
    case Stages::Prepared:
      Start(airports);
      stage_ = Stages::Started;
      return true;
    case Stages::Started:
    case Stages::Failed: return false;
  }
  return false;
}

}  // namespace tv
