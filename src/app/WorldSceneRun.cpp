/*
 * Renders one picture of the game world from a chosen viewpoint, hour and weather, without a
 * window. RunWorldScene checks the arguments, creates the offscreen renderer and the engine, and
 * StartGame brings the game to its menu. Shoot then works out the view, flies a free flight so
 * that the world is live, takes the camera and aircraft over with a Holder, and lets the scene
 * settle before the screenshot. ViewFor and the Check functions are open to other callers; the
 * Check functions need no loaded content. Errors are passed up as text and printed in one place
 * per stage.
 */
#include "app/WorldSceneRun.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "app/AppOptions.h"
#include "app/TestFlight.h"
#include "app/WorldTrace.h"
#include "content/island/TerrainBake.h"
#include "content/scene/GameScene.h"
#include "flight/FlightHandler.h"
#include "flight/FlightManager.h"
#include "missions/LevelManager.h"
#include "persistence/SaveDataManager.h"
#include "platform/app/Screen.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/null/NullAudioBackend.h"
#include "platform/core/Log.h"
#include "platform/core/Mathf.h"
#include "platform/input/InputSystem.h"
#include "platform/loop/Engine.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/gl/GlRenderBackend.h"
#include "platform/render/gl/OffscreenContext.h"
#include "platform/scene/Transform.h"
#include "platform/storage/MemoryPreferenceStore.h"
#include "platform/storage/Preferences.h"
#include "platform/widgets/UiSystem.h"
#include "shell/GameManager.h"
#include "ui/MessagePopupHandler.h"
#include "views/CameraFollow.h"
#include "world/MapChunkManager.h"
#include "world/SkyboxManager.h"

namespace tv {

namespace {
constexpr double kFrame = 1.0 / 60.0;
constexpr float kAirHeight = 1500, kThresholdHeight = 5;

// The whole text must be a number: "23.5" passes, while "24", "7h" and "" do not. The range test
// is written as a negation so that NaN fails too.
bool ReadHour(const std::string& text, float& hour) {
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  if (text.empty() || !end || *end || !(v >= 0 && v < 24)) return false;
  hour = static_cast<float>(v);
  return true;
}

Quaternion Looking(const Vector3& from, const Vector3& to) {
  return Quaternion::LookRotation(to - from, Vector3::Up());
}

// The city's shore: the first sea met walking out from the city centre, in the direction where
// it is nearest.
bool Shore(const GameContent& content, const TerrainBake& terrain, Vector3& shore, Vector3& seaward) {
  // The centre is a map point, so its y is the world's z.
  const Vector2 c = content.World.City.Centre;
  float best = 1e9f;
  // Tries 32 directions 11.25 degrees apart, sampling every 50 units. Each walk ends at its first
  // sample at or below sea level, and only a strictly shorter one replaces the best, so the first
  // direction wins a tie. With no sea found, `best` keeps its start value and the outputs stay
  // untouched.
  for (int i = 0; i < 32; ++i) {
    const float a = static_cast<float>(i) * 2 * Mathf::Pi / 32;
    const Vector3 dir(std::sin(a), 0, std::cos(a));
    for (float d = 0; d < 12000; d += 50)
      if (terrain.HeightAt(c.x + dir.x * d, c.y + dir.z * d) <= 0) {
        if (d < best) best = d, seaward = dir, shore = Vector3(c.x, 0, c.y) + dir * d;
        break;
      }
  }
  return best < 1e9f;
}

// The game up to its menu.
bool StartGame(Engine& engine, const GameContent& content, std::string& error) {
  RegisterScenes(engine, content);
  engine.LoadScene("scene_loader");
  // The frame limit, about 33 seconds of game time, keeps a start-up that hangs from blocking the
  // run.
  for (int i = 0; i < 2000 && !(GameManager::Instance && GameManager::Instance->HasFinishedStartupProcedure); ++i)
    engine.RunFrame(kFrame);
  if (!GameManager::Instance || !GameManager::Instance->HasFinishedStartupProcedure) {
    error = "start-up did not finish";
    return false;
  }
  return true;
}

// A free flight of aircraft 0 up to the frame it is in the air of `Ingame`.
int FlyFreeFlight(Engine& engine, const GameContent& content, std::string& error) {
  LevelManager* lm = LevelManager::Instance;
  int level = -1;
  // Takes the first free flight, from level 1 up. Without a level manager the loop does not run
  // and `level` stays -1, so the return below also guards the later uses of `lm`.
  for (int id = 1; lm && id < static_cast<int>(lm->Levels.size()) && level < 0; ++id)
    if (lm->IsLevelFreeFlight(id)) level = id;
  if (level < 0) {
    error = "the catalogue has no free flight";
    return -1;
  }
  if (SaveDataManager* sdm = SaveDataManager::Instance)
    if (!sdm->PlaneInfo.empty()) sdm->PlaneInfo[0].HasCompletedTraining = true;  // no control choice over the view
  // Only TestFlight's preparation is used; the mission makes its own start. As there, a frame
  // passes between selecting the aircraft and flying it.
  if (!TestFlight::Prepare(0, content.Airports, error)) return -1;
  engine.RunFrame(kFrame);
  lm->PrepareMission(0, level);
  for (int i = 0; i < 2000 && lm->ActiveLevelState != LevelManager::PlayerLevelStates::Ingame; ++i)
    engine.RunFrame(kFrame);
  if (lm->ActiveLevelState != LevelManager::PlayerLevelStates::Ingame) {
    error = "free flight " + std::to_string(level) + " did not reach Ingame";
    return -1;
  }
  return level;
}

// The viewpoint holds the world camera; the aircraft (kinematic, its own camera off) rides with
// it, so the terrain streams around what is seen.
struct Holder {
  // TakeOver fills in the aircraft and camera, and only then may Place run, since it uses the
  // camera unchecked. Place is repeated before each frame.
  WorldScene::View View;
  FlightHandler* Aircraft = nullptr;
  Camera* Cam = nullptr;

  void Place() {
    // Nothing but the world and the display in the picture.
    if (MessagePopupHandler* popup = MessagePopupHandler::Instance)
      if (popup->IsShowing()) popup->Close();
    // Body and transform are moved together so that they agree, and the stored previous position
    // follows them.
    if (Aircraft && Aircraft->SelfRigidbody) {
      Aircraft->SelfRigidbody->SetPosition(View.Position);
      Aircraft->GetTransform().SetPosition(View.Position);
      Aircraft->PrevPlanePosition = View.Position;
    }
    Cam->GetTransform().SetPositionAndRotation(View.Position, View.Rotation);
    // A camera with a body of its own needs the body moved as well, or the two would hold
    // different poses.
    if (auto* body = Cam->GetComponent<Rigidbody>()) {
      body->SetPosition(View.Position);
      body->SetRotation(View.Rotation);
    }
  }
};

// Needs an aircraft in flight, so it comes after FlyFreeFlight. All the pointers are checked
// before anything is changed.
bool TakeOver(Holder& h, std::string& error) {
  GameManager* gm = GameManager::Instance;
  FlightManager* fm = FlightManager::Instance;
  h.Cam = gm ? gm->PrimaryCamera.Get() : nullptr;
  h.Aircraft = fm ? fm->CurrentFlightHandler() : nullptr;
  if (!h.Cam || !h.Aircraft || !h.Aircraft->SelfRigidbody) {
    error = "no world camera or no aircraft in flight";
    return false;
  }
  // A kinematic body is not moved by forces or gravity, so the aircraft stays where Place puts it.
  h.Aircraft->SelfRigidbody->SetIsKinematic(true);
  if (auto* follow = h.Cam->GetComponent<CameraFollow>()) follow->SetEnabled(false);
  if (Camera* planes = gm->PlaneCamera.Get()) planes->SetEnabled(false);
  return true;
}

// The shader and the lights show hour H now (the clock moves on by a frame before the picture).
void ShowHour(SkyboxManager& sky, float hour) {
  // Sets the hour's lighting and blending directly, so that the picture does not depend on how far
  // a gradual change has come.
  sky.TimeOfDay = hour;
  const SkyboxManager::HourLook look = SkyboxManager::LookAt(hour);
  sky.LightingValue = look.Lighting;
  sky.BlendingValue = look.Blending;
  sky.SetTextures(look.Period);
  sky.UpdateLighting(true);
  sky.UpdateBlending(true);
}

struct SceneArgs {
  float Hour = 12;
  SkyboxManager::WeatherStates Weather = SkyboxManager::WeatherStates::Sunny;
  int Quality = 1;
  int Frames = 300;
};

// The first error wins, because later checks write their message only while `error` is empty.
// Weather is parsed regardless, but its failure follows the same rule.
bool ReadArgs(const AppOptions& o, SceneArgs& a, std::string& error) {
  if (o.Screenshot.empty()) error = "--scene world writes a picture: give --screenshot FILE";
  if (error.empty() && (!ReadHour(o.Time, a.Hour))) error = "--time wants an hour from 0 to under 24";
  if (auto w = LevelEnums::WeatherFromName(o.Weather))
    a.Weather = *w;
  else if (error.empty())
    error = "--weather wants a weather: Sunny, Clear, Cloudy, MinRain, MidRain, HeavyRain or ThunderStorms";
  if (error.empty() && !o.Quality.empty() && !ParseQuality(o.Quality, a.Quality))
    error = "--quality is low, mid, high or a whole number";
  // Zero or a negative count keeps the default of 300 frames, 5 seconds of game time.
  if (o.Frames > 0) a.Frames = o.Frames;
  return error.empty();
}

int Shoot(Engine& engine, RenderSystem& render, const AppOptions& o, const SceneArgs& a, const GameContent& content,
          std::string& error) {
  auto terrain = engine.GetResources().LoadAsset<const TerrainBake>("Island");
  WorldScene::View view;
  // The view is settled before the flight, so a bad view name fails without waiting for one.
  if (!terrain || !WorldScene::ViewFor(o.View.empty() ? "air" : o.View, content, *terrain, view, error)) return 1;
  if (SaveDataManager* sdm = SaveDataManager::Instance) {
    // Quality and the HD map flags are set before the mission is prepared, so the flight starts
    // with them.
    sdm->PlayerSettings.QualityLevel = static_cast<QualityLevels>(a.Quality);
    if (o.HD && MapChunkManager::Instance)
      sdm->PlayerAnalytics.HasDownloadedHDMap = MapChunkManager::Instance->IsHDMapAvailable = true;
  }
  const int level = FlyFreeFlight(engine, content, error);
  Holder holder{.View = view};
  SkyboxManager* sky = SkyboxManager::Instance;
  // The order matters: TakeOver is reached only with a flight under way and a sky to set.
  if (level < 0 || !sky || !TakeOver(holder, error)) return 1;
  sky->SetTime(a.Hour);
  sky->SetWeather(a.Weather);
  // The roads as the weather has left them, not as a shower of a few seconds would.
  sky->GroundWetness = sky->CurRainStrength > 0 ? 1.0f : 0.0f;
  for (int f = 0; f < a.Frames; ++f) {
    // The clock has run on through the settling frames, so the hour is put back for the last one.
    if (f == a.Frames - 1) ShowHour(*sky, a.Hour);
    holder.Place();
    engine.RunFrame(kFrame);
  }
  if (o.Strike) {
    // The first peak of a strike, the flash at its brightest.
    sky->StrikeLightning();
    // Runs at most 60 more frames, one second, and stops after the frame in which the first count
    // appears. The holder keeps the view still meanwhile.
    for (int f = 0; f < 60 && sky->LightningNumCompleted < 1; ++f) {
      holder.Place();
      engine.RunFrame(kFrame);
    }
  }
  if (!render.Screenshot(o.Screenshot.string())) {
    error = "the picture could not be written";
    return 1;
  }
  // Read back from the camera, so the line reports where the picture was really taken from.
  const Vector3 at = holder.Cam->GetTransform().Position();
  std::printf(
      "world-scene: level=%d hour=%g weather=%s view=%s at=%.0f,%.0f,%.0f lighting=%.3f rain=%.3f "
      "screenshot=%s\n",
      level, a.Hour, std::string(LevelEnums::Name(a.Weather)).c_str(), o.View.empty() ? "air" : o.View.c_str(), at.x,
      at.y, at.z, sky->AppliedLighting(), sky->CurRainStrength, o.Screenshot.string().c_str());
  return 0;
}
}  // namespace

bool WorldScene::ViewFor(const std::string& name, const GameContent& content, const TerrainBake& terrain, View& out,
                         std::string& error) {
  if (name == "air") {
    Vector3 shore, seaward;
    if (!Shore(content, terrain, shore, seaward)) {
      error = "the city has no shore within 12000";
      return false;
    }
    // Out over the water, so the coast runs across the foot of the picture.
    out.Position = shore + seaward * 4000 + Vector3(0, kAirHeight, 0);
    // Aims at sea level 5000 inland from the shore. From 4000 out and 1500 up that is 9000 away, a
    // look down of about 9.5 degrees.
    out.Rotation = Looking(out.Position, shore - seaward * 5000);
    return true;
  }
  const std::string prefix = "threshold:";
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  if (name.rfind(prefix, 0) == 0) {
    const int id = std::atoi(name.c_str() + prefix.size());
    // An airport without runways is passed over, so it gets the same message as an unknown id.
    for (const AirportSiteData& site : content.Airports)
      if (site.ID == id && !site.Runways.empty()) {
        const RunwaySiteData& r = site.Runways.front();
        const float rad = r.Heading * Mathf::Deg2Rad;
        const Vector3 along(std::sin(rad), 0, std::cos(rad));
        // Half a length back from the middle: for length 3000 and heading 0, 1500 towards -Z. The
        // camera looks at the far end from the same height above it, so its gaze is level.
        const Vector3 threshold = r.Position - along * (r.Length * 0.5f);
        out.Position = threshold + Vector3(0, kThresholdHeight, 0);
        out.Rotation = Looking(out.Position, threshold + along * r.Length + Vector3(0, kThresholdHeight, 0));
        return true;
      }
    error = "no airport " + name.substr(prefix.size()) + " with a runway";
    return false;
  }
  error = "--view is air or threshold:ID";
  return false;
}

// Returns "" for a good value. It shares ReadHour with ReadArgs, so both accept the same texts.
std::string WorldScene::CheckTime(const std::string& text) {
  float hour = 0;
  return ReadHour(text, hour) ? "" : "--time wants an hour from 0 to under 24";
}

std::string WorldScene::CheckWeather(const std::string& text) {
  return LevelEnums::WeatherFromName(text) ? ""
                                           : "--weather wants Sunny, Clear, Cloudy, MinRain, MidRain, HeavyRain or "
                                             "ThunderStorms";
}

// Tests the form only; whether the airport exists is known once the content is loaded, in ViewFor.
std::string WorldScene::CheckView(const std::string& text) {
  if (text == "air" || text.rfind("threshold:", 0) == 0) return "";
  return "--view is air or threshold:ID";
}

int RunWorldScene(const AppOptions& o) {
  SceneArgs args;
  std::string error;
  // Bad arguments exit with 2, ahead of any graphics or content work; later failures exit with 1.
  if (!ReadArgs(o, args, error)) {
    std::fprintf(stderr, "world-scene: %s\n", error.c_str());
    return 2;
  }
  // Declared outside the engine's block, so the context outlives the renderer that draws through
  // it.
  auto offscreen = OffscreenContext::Create(&error);
  std::unique_ptr<GlRenderBackend> backend = offscreen ? GlRenderBackend::Create(*offscreen) : nullptr;
  if (!backend) {
    std::fprintf(stderr, "world-scene: no offscreen rendering: %s\n", error.c_str());
    return 1;
  }
  Screen::SetSize(1280, 720);
  Preferences::Install(std::make_unique<MemoryPreferenceStore>());
  GameContent content;
  if (!LoadGameContent(o.ContentDir.empty() ? DefaultContentDirectory() : o.ContentDir, content, error)) {
    std::fprintf(stderr, "world-scene: %s\n", error.c_str());
    // This return bypasses the clean-up at the end, so it removes the preference store itself.
    Preferences::Install(nullptr);
    return 1;
  }
  int status = 0;
  {
    Engine engine;
    engine.AddSystem(std::make_unique<InputSystem>());
    engine.AddSystem(std::make_unique<PhysicsWorld>());
    auto& ui = engine.AddSystem(std::make_unique<UiSystem>());
    ui.UseInputSystem = true;
    engine.AddSystem(std::make_unique<AudioSystem>(std::make_unique<NullAudioBackend>()));
    // The backend moves into the render system here, and `backend` is empty from then on.
    auto& render = engine.AddSystem(std::make_unique<RenderSystem>(std::move(backend)));
    render.SetUiOverlay(&ui);
    status = StartGame(engine, content, error) ? Shoot(engine, render, o, args, content, error) : 1;
    if (status != 0) std::fprintf(stderr, "world-scene: %s\n", error.c_str());
    // Runs after success and failure alike, while the preference store is still installed.
    engine.Shutdown();
  }
  Preferences::Install(nullptr);
  return status;
}

}  // namespace tv
