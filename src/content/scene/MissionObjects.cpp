/*
 * Turns the mission data into scene objects: airports with their runways, and for each level the
 * starts, gates, stars and goals. LoadLevelContents reads the level files first, and
 * RegisterLevelTemplates then registers a template for each level that loaded, which builds the
 * objects when it is instantiated. BuildMissionObjects sets up what the levels share and links
 * their airport entries to the runway objects. Positions in the data are world positions, and
 * headings are degrees about the vertical axis.
 */
#include "content/scene/MissionObjects.h"

#include <cmath>
#include <memory>
#include <string>

#include "content/data/LevelContentLoader.h"
#include "content/scene/CollectableObjects.h"
#include "content/scene/GameScene.h"
#include "content/scene/SpecialMissionObjects.h"
#include "flight/FlightManager.h"
#include "missions/CollectableHandler.h"
#include "missions/LevelDataHandler.h"
#include "missions/LevelManager.h"
#include "missions/RunwayData.h"
#include "missions/ScoreJudgement.h"
#include "missions/WaypointHandler.h"
#include "platform/core/Log.h"
#include "platform/core/Mathf.h"
#include "platform/loop/Engine.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"
#include "ui/MenuScreenManager.h"

namespace tv {

namespace {
// Without a shader name the material's default constructor is used, and only the main colour is
// set.
std::shared_ptr<Material> Paint(const Color& c, const char* shader = nullptr) {
  auto m = shader ? std::make_shared<Material>(shader) : std::make_shared<Material>();
  m->SetMainColor(c);
  return m;
}

// Unit vector on the ground for a heading: 0 gives (0, 0, 1) and 90 gives (1, 0, 0).
Vector3 Along(float heading) {
  const float rad = heading * Mathf::Deg2Rad;
  return {std::sin(rad), 0, std::cos(rad)};
}

// Sets the world position after parenting, so `at` is not relative to the parent. That is why
// nested objects below can be given the same coordinates as their parents.
GameObject* Child(Scene& scene, Transform* parent, const std::string& name, const Vector3& at, float heading) {
  GameObject* o = scene.CreateObject(name, parent);
  o->GetTransform().SetPositionAndRotation(at, Quaternion::Euler(0, heading, 0));
  return o;
}

// One runway's switchable mission object: the two take-off starts and the landing zone.
GameObject* BuildRunwayObject(Scene& scene, Transform* airport, const RunwaySiteData& r, size_t index) {
  GameObject* obj = Child(scene, airport, "Runway_" + std::to_string(index), r.Position, r.Heading);
  auto* data = obj->AddComponent<RunwayData>();
  const Vector3 along = Along(r.Heading);
  // Distance from the runway's middle to a start: half the length less the inset, so the aircraft
  // stands inside the threshold.
  const float reach = r.Length * 0.5f - MissionObjects::ThresholdInset;
  const Vector3 up(0, MissionObjects::SpawnHeight, 0);
  // The forward start lies at the near end and looks along the heading. The backward one lies at
  // the far end and is turned by 180 degrees, so both face down the length of the runway.
  data->SpawnPosFwd = Child(scene, &obj->GetTransform(), "SpawnPosFwd", r.Position - along * reach + up, r.Heading);
  data->SpawnPosBkwd =
      Child(scene, &obj->GetTransform(), "SpawnPosBkwd", r.Position + along * reach + up, r.Heading + 180);
  GameObject* zone = Child(scene, &obj->GetTransform(), "RunwayPos", r.Position, r.Heading);
  zone->SetTag("Landing Zone");
  const float height = MissionObjects::LandingZoneHeight;
  // The centre is 5 units below half the height, so the zone reaches from 5 below the runway to
  // height - 5 above it. A height of 40 would give -5 to 35. The sunken part keeps the ground
  // itself inside the zone.
  auto* box = zone->AddComponent<BoxCollider>(
      Vector3(r.Width + 2 * MissionObjects::LandingZoneSideMargin, height, r.Length), Vector3(0, height * 0.5f - 5, 0));
  box->SetIsTrigger(true);
  data->RunwayPos = zone;
  return obj;
}

void BuildAirports(Scene& scene, const GameContent& content, GameObject& map, LevelManager& levels) {
  // Indexed by airport ID and sized by the number of airports, so the IDs must run from 0 to one
  // less than that number.
  std::vector<std::vector<Ref<GameObject>>> runways(content.Airports.size());
  std::vector<GameObject*> regions;
  for (const AirportSiteData& site : content.Airports) {
    const size_t region = static_cast<size_t>(site.Region);
    // Creates every group up to the one needed, so that the list index equals the region number.
    // If the first site is in region 2, groups 0, 1 and 2 are made. Regions must not be negative.
    while (regions.size() <= region)
      regions.push_back(scene.CreateObject("RegionGroup_" + std::to_string(regions.size()), &map.GetTransform()));
    GameObject* airport =
        Child(scene, &regions[region]->GetTransform(), "Airport_" + std::to_string(site.ID), site.Position, 0);
    for (size_t i = 0; i < site.Runways.size(); ++i) {
      GameObject* runway = BuildRunwayObject(scene, &airport->GetTransform(), site.Runways[i], i);
      runway->SetActive(false);  // a mission switches on the runways it uses
      runways[static_cast<size_t>(site.ID)].emplace_back(runway);
    }
  }
  // A negative ID or index becomes a huge unsigned number and fails the range check like one that
  // is too large. The entry's Obj is then left as it was.
  auto resolve = [&](AirportData& a) {
    const size_t id = static_cast<size_t>(a.AirportID), r = static_cast<size_t>(a.RunwayIndex);
    if (id < runways.size() && r < runways[id].size()) a.Obj = runways[id][r];
  };
  // The levels must already be in the LevelManager, because only the entries present now are
  // linked.
  for (LevelData& level : levels.Levels) {
    for (AirportData& a : level.SpawnAirports) resolve(a);
    for (AirportData& a : level.DestinationAirport) resolve(a);
  }
}

// A gate: a ring of posts the aircraft flies through, and the sphere that counts the pass.
void BuildGate(Scene& scene, Transform* parent, const LevelContentData::Gate& g, size_t index,
               const std::shared_ptr<Material>& look, LevelDataHandler& handler) {
  GameObject* gate = Child(scene, parent, "Waypoint_" + std::to_string(index), g.Position, g.Heading);
  gate->SetTag("Waypoint");
  gate->AddComponent<SphereCollider>(g.Radius)->SetIsTrigger(true);
  constexpr int kPosts = 16;
  // One mesh serves all posts of the gate. Its size is 6 percent of the gate's radius but at least
  // 4: a radius of 100 gives 6, and 50 gives 4 instead of 3.
  const auto post = Mesh::CreateSphere(std::fmax(4.0f, g.Radius * 0.06f), 8, 6);
  for (int i = 0; i < kPosts; ++i) {
    // Sixteen posts stand 22.5 degrees apart, starting on the local x axis. The ring lies in the
    // local xy plane, so its opening faces along the gate's heading.
    const float a = static_cast<float>(i) * 2 * Mathf::Pi / kPosts;
    GameObject* p = scene.CreateObject("Post", &gate->GetTransform());
    p->GetTransform().SetLocalPosition({std::cos(a) * g.Radius, std::sin(a) * g.Radius, 0});
    p->AddComponent<MeshRenderer>(post, look);
  }
  // Gates are appended in the order of the data, so the list index matches the number in the
  // object's name.
  handler.Waypoints.emplace_back(gate->AddComponent<WaypointHandler>());
}

GameObject* BuildLevel(Scene& scene, Transform* parent, int id, const LevelContentData& data) {
  GameObject* root = scene.CreateObject("lev_" + std::to_string(id), parent);
  auto* handler = root->AddComponent<LevelDataHandler>();
  handler->IsLevelTimed = data.IsLevelTimed;
  handler->TotalLevelTime = data.TotalLevelTime;
  Transform* rootT = &root->GetTransform();
  for (size_t i = 0; i < data.SpawnPoints.size(); ++i) {
    // Each start under a holder of its own: choosing it switches on only its holder.
    GameObject* holder = scene.CreateObject("Spawn_" + std::to_string(i), rootT);
    holder->SetActive(false);
    const auto& s = data.SpawnPoints[i];
    // The handler refers to the inner point, not to the holder. The point itself is active and
    // appears once its holder is switched on.
    handler->SpawnPoints.emplace_back(Child(scene, &holder->GetTransform(), "SpawnPoint", s.Position, s.Heading));
  }
  // All gates of this level share one material at first.
  const auto gateLook = Paint(Color(1, 0.45f, 0.2f, 1));
  for (size_t i = 0; i < data.Waypoints.size(); ++i) BuildGate(scene, rootT, data.Waypoints[i], i, gateLook, *handler);
  for (size_t i = 0; i < data.Collectables.size(); ++i)
    handler->Collectables.emplace_back(BuildStar(scene, rootT, "Star_" + std::to_string(i), data.Collectables[i]));
  for (size_t i = 0; i < data.GoalPositions.size(); ++i) {
    const auto& g = data.GoalPositions[i];
    GameObject* holder = scene.CreateObject("Goal_" + std::to_string(i), rootT);
    // Goals use the same scheme as the starts: an inactive holder with the real point inside it.
    holder->SetActive(false);
    GameObject* goal = Child(scene, &holder->GetTransform(), "GoalPosition", g.Position, g.Heading);
    // The tag and the trigger are added only for goals that have a landing zone. As on the
    // runways, the box begins 5 units below the goal's position.
    if (g.HasLandingZone) {
      goal->SetTag("Landing Zone");
      goal->AddComponent<BoxCollider>(g.ZoneSize, Vector3(0, g.ZoneSize.y * 0.5f - 5, 0))->SetIsTrigger(true);
    }
    handler->GoalPositions.emplace_back(goal);
  }
  return root;
}
}  // namespace

void LoadLevelContents(const std::filesystem::path& dir, GameContent& content) {
  // One empty entry per level, so the index stays the level's number even when a file is skipped.
  // Any contents from an earlier load are dropped.
  content.LevelContents.assign(content.Levels.size(), std::nullopt);
  for (size_t id = 0; id < content.Levels.size(); ++id) {
    const auto file = LevelContentFile(dir, static_cast<int>(id));
    if (!std::filesystem::exists(file)) {
      Log::Warning(file.generic_string() + " is missing: level " + std::to_string(id) + " cannot be flown");
      continue;
    }
    // The airports are passed in, so they must be loaded before the levels. A missing or faulty
    // file is logged and leaves its entry empty, and the loop goes on with the next level.
    auto loaded = LoadLevelContent(file, content.Airports);
    if (!loaded.Ok()) {
      Log::Error(loaded.Error + " (level " + std::to_string(id) + " cannot be flown)");
      continue;
    }
    content.LevelContents[id] = std::move(loaded.Value);
  }
}

void BuildMissionObjects(Scene& scene, const GameContent& content, GameObject& managers) {
  // Added before the checks below, so it is present even when the rest cannot be built.
  managers.AddComponent<ScoreJudgement>();
  // The flight manager is optional here. A material that is already set is kept, and only the
  // empty ones are painted from the content.
  if (auto* flight = managers.GetComponent<FlightManager>()) {
    // Waypoint looks (levels.json): dim ahead, bright for the one to fly, green once flown.
    if (!flight->InactiveWaypointMaterial) flight->InactiveWaypointMaterial = Paint(content.InactiveWaypointColor);
    if (!flight->ActiveWaypointMaterial) flight->ActiveWaypointMaterial = Paint(content.ActiveWaypointColor);
    if (!flight->CollectedWaypointMaterial) flight->CollectedWaypointMaterial = Paint(content.CollectedWaypointColor);
  }
  auto* levels = managers.GetComponent<LevelManager>();
  auto* screens = managers.GetComponent<MenuScreenManager>();
  // The level manager, the screen manager and its main map must all exist by now. Otherwise the
  // function stops here, with no airports built and no ring data set.
  GameObject* map = screens ? screens->MainMap.Get() : nullptr;
  if (!levels || !map) {
    Log::Error("The mission objects need the level manager and the main map");
    return;
  }
  BuildAirports(scene, content, *map, *levels);
  // LevelManager gets the function that builds a ring and the positions separately, so no ring is
  // created at this point.
  levels->CollectableRing = BuildRing;
  levels->CollectableRingPositions = content.Rings.Positions;
}

void RegisterLevelTemplates(Engine& engine, const GameContent& content) {
  for (size_t id = 0; id < content.LevelContents.size(); ++id) {
    // Levels that did not load get no template, so LoadLevelContents has to run before this.
    if (!content.LevelContents[id]) continue;
    const LevelContentData data = *content.LevelContents[id];
    const int level = static_cast<int>(id);
    // The closure holds its own copies of the level data and the specials, so the template does
    // not depend on `content` staying alive. Level 3 is registered as "lev_3", the same name its
    // root object gets.
    engine.GetResources().RegisterTemplate(
        "lev_" + std::to_string(id), [level, data, specials = content.Specials](Scene& scene, Transform* parent) {
          GameObject* root = BuildLevel(scene, parent, level, data);
          // Runs after BuildLevel, because it needs the finished root and the LevelDataHandler
          // that was added there.
          BuildSpecialMissionObjects(scene, *root, level, *root->GetComponent<LevelDataHandler>(), specials);
          return root;
        });
  }
}

}  // namespace tv
