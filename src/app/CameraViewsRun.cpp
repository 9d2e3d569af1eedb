/*
 * Photographs the aircraft in flight from the chase camera and its further angles. RunCameraViews
 * brings up the game with in-memory preferences and waits for start-up. ShootAll then prepares one
 * aircraft at a time, has HoldInTheAir freeze it above a runway, steps through the camera angles
 * and quits the level before the next. All of it advances by frames of fixed length, so the waits
 * are counted in frames and not in real time.
 */
#include "app/CameraViewsRun.h"

#include <cstdio>
#include <memory>
#include <string>

#include "app/AppOptions.h"
#include "app/GameRun.h"
#include "app/HudRun.h"
#include "app/TestFlight.h"
#include "content/data/ContentLoaders.h"
#include "content/scene/GameScene.h"
#include "flight/FlightHandler.h"
#include "flight/FlightManager.h"
#include "missions/LevelManager.h"
#include "platform/core/Log.h"
#include "platform/loop/Engine.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/Transform.h"
#include "platform/storage/MemoryPreferenceStore.h"
#include "platform/storage/Preferences.h"
#include "roster/PlaneManager.h"
#include "shell/GameManager.h"
#include "ui/MenuScreenManager.h"
#include "ui/MessagePopupHandler.h"
#include "views/CameraFollow.h"
#include "world/SkyboxManager.h"

namespace tv {

namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr float kHeight = 300;
// Frames drawn before a picture: the camera eases in and the meshes upload.
constexpr int kSettleFrames = 40, kDrawnFrames = 8;

void Frames(Engine& engine, int n) {
  for (int i = 0; i < n; ++i) engine.RunFrame(kFrame);
}

// The aircraft on the first runway's start, lifted into the air and held there, engine running
// and gear up, with the chase camera behind it.
void HoldInTheAir(Engine& engine, const std::vector<AirportSiteData>& airports) {
  // Needs at least one airport with a runway, as front() is undefined on an empty list. The
  // managers and the menu must be up already.
  FlightManager* fm = FlightManager::Instance;
  TestFlight::Pose start = TestFlight::RunwayStart(airports.front().Runways.front());
  start.Position.y += kHeight;
  // Set before StartLevel below, so the flight begins at the raised pose.
  fm->StartPosition = start.Position;
  fm->StartRotation = start.Rotation;
  if (MessagePopupHandler* popup = MessagePopupHandler::Instance; popup && popup->IsShowing()) popup->Close();
  MenuScreenManager::Instance->OpenScreen(MenuScreenManager::ScreenNames::Ingame, true);
  // By day, so the pictures show each aircraft as it is, not its silhouette.
  if (SkyboxManager* sky = SkyboxManager::Instance) sky->SetTime(12);
  fm->StartLevel();
  FlightHandler* fh = fm->CurrentFlightHandler();
  // A kinematic body is not moved by gravity or forces, so the aircraft stays put while the camera
  // settles.
  if (Rigidbody* body = fh ? fh->SelfRigidbody.Get() : nullptr) body->SetIsKinematic(true);
  // The call is a toggle: made with the engine already running, it would work against the aim.
  if (!fm->IsEngineStarted) fm->ToggleEngine(false);
  if (fm->CurrentHasLandingGear()) fm->SetLandingGearState(false, false);
  Frames(engine, 2);
  if (CameraFollow::Instance) CameraFollow::Instance->ResetCamera();
}

// Draws the start view and one more per camera angle. Aircraft that cannot be prepared are logged
// and left out of the count.
int ShootAll(Engine& engine, HudRunExtras& pictures, const AppOptions& o,
             const std::vector<AirportSiteData>& airports) {
  int aircraft = 0, views = 0;
  for (int id = 0; id < PlaneManager::Instance->TotalPlanes; ++id) {
    std::string failure;
    if (!TestFlight::Prepare(id, airports, failure)) {
      Log::Error("camera views: aircraft " + std::to_string(id) + ": " + failure);
      continue;
    }
    Frames(engine, 2);
    HoldInTheAir(engine, airports);
    ++aircraft;
    const int angles = CameraFollow::Instance ? static_cast<int>(CameraFollow::Instance->CameraAngles.size()) : 0;
    // Runs to angles inclusive because k = 0 is the view after the camera's reset. Three angles
    // give four pictures, view-0 to view-3.
    for (int k = 0; k <= angles; ++k) {
      if (k > 0) CameraFollow::Instance->NextCameraAngle();
      Frames(engine, kSettleFrames);
      // Drawing is on for only the last 8 of the 48 frames spent on a view; the 40 before just let
      // the camera move.
      pictures.Draw(true);
      Frames(engine, kDrawnFrames);
      pictures.Draw(false);
      char name[64];
      std::snprintf(name, sizeof name, "aircraft-%02d-view-%d.png", id, k);
      if (pictures.Screenshot(o.Screenshots / name)) ++views;
    }
    // Leaves the level and lets three frames pass before the next aircraft is prepared.
    LevelManager::Instance->QuitLevel();
    Frames(engine, 3);
  }
  std::printf("camera-views: aircraft=%d views=%d\n", aircraft, views);
  // Four pictures are expected for each counted aircraft, so 5 aircraft need 20. No aircraft at
  // all is also a failure.
  return aircraft > 0 && views == aircraft * 4 ? 0 : 1;
}

}  // namespace

// Returns 2 without a screenshot folder, 3 when content, rendering or start-up fails, and
// otherwise the result of ShootAll.
int RunCameraViews(const AppOptions& o) {
  if (o.Screenshots.empty()) {
    std::fprintf(stderr, "--scene camera-views needs --screenshots DIR\n");
    return 2;
  }
  GameContent content;
  std::string error;
  if (!LoadGameContent(o.ContentDir.empty() ? DefaultContentDirectory() : o.ContentDir, content, error)) {
    std::fprintf(stderr, "Content could not be loaded: %s\n", error.c_str());
    return 3;
  }
  // Kept in memory and installed before the engine exists, so the run leaves a player's saved
  // settings alone.
  Preferences::Install(std::make_unique<MemoryPreferenceStore>());
  // Declared outside the engine's block, so it outlives the engine its systems are added to.
  HudRunExtras pictures(o);
  int status = 0;
  {
    Engine engine;
    if (!pictures.AddSystems(engine)) {
      std::fprintf(stderr, "No pictures: %s\n", pictures.Failure().c_str());
      Preferences::Install(nullptr);
      return 3;
    }
    RegisterScenes(engine, content);
    engine.LoadScene("scene_loader");
    // Gives up after 3000 frames, which is 50 seconds of game time. The test that follows tells a
    // finished start-up from a timeout.
    for (int i = 0; i < 3000 && !(GameManager::Instance && GameManager::Instance->HasFinishedStartupProcedure); ++i)
      engine.RunFrame(kFrame);
    if (!GameManager::Instance || !GameManager::Instance->HasFinishedStartupProcedure) {
      std::fprintf(stderr, "Start-up did not finish\n");
      status = 3;
    } else {
      status = ShootAll(engine, pictures, o, content.Airports);
    }
    engine.Shutdown();
  }
  Preferences::Install(nullptr);
  return status;
}

}  // namespace tv
