/*
 * Dresses certain levels with simple meshes and particle plumes, chosen by level number in
 * BuildSpecialMissionObjects. Fires are placed from the level's data under the level's root, while
 * the drop target, boat and raft hang under goal objects taken from the LevelDataHandler, so its
 * goals must be filled in before the call. The builders share a few helpers: Paint for plain
 * materials, AddPlume for smoke and flames, GroundAt for heights and Goal for a checked lookup. A
 * missing goal is logged and only its own object is left out.
 */
#include "content/scene/SpecialMissionObjects.h"

#include <algorithm>
#include <memory>
#include <string>

#include "content/island/TerrainBake.h"
#include "missions/FireManager.h"
#include "missions/LevelDataHandler.h"
#include "platform/core/Log.h"
#include "platform/loop/Engine.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/scene/Layers.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"
#include "world/data/WorldData.h"

namespace tv {

namespace {
int EnsureLayer(int index, const char* name) {
  const int l = Layers::NameToLayer(name);
  if (l >= 0) return l;
  Layers::SetName(index, name);
  return index;
}

// Makes a new material on each call; callers that want several meshes to share one keep the result
// and pass it on.
std::shared_ptr<Material> Paint(const Color& c) {
  auto m = std::make_shared<Material>();
  m->SetMainColor(c);
  return m;
}

// Speed times lifetime gives roughly how high a plume climbs, and rate times lifetime how many
// particles are alive at once: the flames' 14 and 1.6 with rate 70 make about 22 units and 112
// particles.
struct PlumeDef {
  const char* name = "";
  const char* shader = Shaders::Particles;
  Color color{};
  float size = 1;
  float speed = 5;
  float lifetime = 1;
  float rate = 10;
  float spread = 2;  // radius of the cone's base
};

// A rising plume of particles that plays from the start.
ParticleSystem* AddPlume(Scene& scene, Transform* parent, const PlumeDef& def) {
  GameObject* o = scene.CreateObject(def.name, parent);
  o->GetTransform().SetLocalEulerAngles({-90, 0, 0});  // particles leave along local +z: upwards
  auto* p = o->AddComponent<ParticleSystem>();
  p->StartColor = def.color;
  p->StartSize = def.size;
  p->StartSpeed = def.speed;
  p->StartLifetime = def.lifetime;
  p->Emission.RateOverTime = def.rate;
  // Slightly negative gravity makes the particles gain speed upwards instead of falling back.
  p->GravityModifier = -0.05f;
  p->Shape.Angle = 20;
  p->Shape.Radius = def.spread;
  p->SetSharedMaterial(std::make_shared<Material>(def.shader));
  p->Play();
  return p;
}

// Ground height at a point of the island (the sea's level where there is no bake).
float GroundAt(float x, float z) {
  const auto bake = Engine::Current().GetResources().LoadAsset<const TerrainBake>("Island");
  // Heights below the sea are raised to its level, so an object over the seabed ends up at the
  // water's surface and not under it.
  return bake ? std::max(bake->HeightAt(x, z), WorldGrid::SeaLevel) : WorldGrid::SeaLevel;
}

// The level's own goals: the mission puts its destination airport before them, so own goal 0
// is the mission's goal 1.
GameObject* Goal(LevelDataHandler& handler, size_t index, int levelId) {
  // An index past the list and an empty reference both end as null, so callers need a single test
  // before building.
  GameObject* goal = index < handler.GoalPositions.size() ? handler.GoalPositions[index].Get() : nullptr;
  if (!goal)
    Log::Error("Level " + std::to_string(levelId) + " has no goal " + std::to_string(index) +
               " for its mission objects");
  return goal;
}

// Creates one fire for each point, in the order of FirePoints, and registers it with a FireManager
// added to the level's root. No points leave a manager with an empty list.
void BuildFires(Scene& scene, GameObject& root, const SpecialsData& specials) {
  auto* fires = root.AddComponent<FireManager>();
  // The embers of all the fires share this one material; each plume makes its own in AddPlume.
  const auto flames = Paint(Color(1, 0.5f, 0.1f, 1));
  for (size_t i = 0; i < specials.FirePoints.size(); ++i) {
    const Vector2 at = specials.FirePoints[i];
    GameObject* fire = scene.CreateObject("Fire_" + std::to_string(i), &root.GetTransform());
    fire->SetLayer(FireLayer());
    // Fire points are flat map positions: their y is the world's z, and the height comes from the
    // ground below.
    fire->GetTransform().SetPosition({at.x, GroundAt(at.x, at.y), at.y});
    // A trigger reports overlaps without blocking, so an aircraft is not stopped by the fire's
    // sphere.
    fire->AddComponent<SphereCollider>(specials.FireRadius)->SetIsTrigger(true);
    const float r = specials.FireRadius;
    // Sizes and spreads follow the fire's radius, while speeds and lifetimes are fixed. With a
    // radius of 10 the flames are 3.5 in size over a base of 5, the smoke 8 over a base of 4 and
    // the embers' disc 6 in radius; a larger fire grows wider but hardly taller.
    AddPlume(scene, &fire->GetTransform(),
             {.name = "Flames",
              .shader = Shaders::ParticlesAdditive,
              .color = Color(1, 0.55f, 0.15f, 0.9f),
              .size = r * 0.35f,
              .speed = 14,
              .lifetime = 1.6f,
              .rate = 70,
              .spread = r * 0.5f});
    AddPlume(scene, &fire->GetTransform(),
             {.name = "Smoke",
              .color = Color(0.18f, 0.18f, 0.2f, 0.65f),
              .size = r * 0.8f,
              .speed = 22,
              .lifetime = 7,
              .rate = 20,
              .spread = r * 0.4f});
    // The embers on the ground, seen from above once the flames are out of view.
    GameObject* embers = scene.CreateObject("Embers", &fire->GetTransform());
    embers->AddComponent<MeshRenderer>(Mesh::CreateCylinder(r * 0.6f, 1, 16), flames);
    // The manager knows a fire only through this list, and gets the parent object, which holds the
    // collider, both plumes and the embers.
    fires->FireList.emplace_back(fire);
  }
}

// Orange flare smoke rising from a point, seen from far off.
void AddFlare(Scene& scene, Transform* at) {
  AddPlume(scene, at,
           {.name = "Flare Smoke",
            .color = Color(1, 0.45f, 0.1f, 0.8f),
            .size = 30,
            .speed = 25,
            .lifetime = 8,
            .rate = 18,
            .spread = 4});
}

// Moves the goal object itself, keeping its x and z, and then hangs the discs and the flare under
// it, so what the player sees and the point that is judged stay together.
void BuildDropTarget(Scene& scene, GameObject& goal, float radius) {
  Transform& t = goal.GetTransform();
  const Vector3 p = t.Position();
  // The drop is judged against the goal itself: it lies on the ground.
  t.SetPosition({p.x, GroundAt(p.x, p.z), p.z});
  GameObject* target = scene.CreateObject("Drop Target", &t);
  target->AddComponent<MeshRenderer>(Mesh::CreateCylinder(radius, 1.5f, 40), Paint(Color(0.85f, 0.1f, 0.08f, 1)));
  GameObject* bull = scene.CreateObject("Bullseye", &t);
  // Both discs are 1.5 thick, so lifting the white one by 0.5 puts its top above the red one; at
  // equal height the two faces would overlap and flicker.
  bull->GetTransform().SetLocalPosition({0, 0.5f, 0});
  bull->AddComponent<MeshRenderer>(Mesh::CreateCylinder(radius * 0.3f, 1.5f, 24), Paint(Color(1, 1, 1, 1)));
  AddFlare(scene, &t);
}

// Leaves the goal where it is, unlike the drop target, so the boat's height is the goal's own.
void BuildBoat(Scene& scene, GameObject& goal) {
  Transform& t = goal.GetTransform();
  GameObject* hull = scene.CreateObject("Boat", &t);
  hull->AddComponent<MeshRenderer>(Mesh::CreateBox({8, 3, 22}), Paint(Color(0.92f, 0.92f, 0.9f, 1)));
  GameObject* cabin = scene.CreateObject("Cabin", &hull->GetTransform());
  // Hull and cabin are both 3 high, so a lift of 3 rests the cabin's floor exactly on the hull's
  // top; change one height and this offset has to follow.
  cabin->GetTransform().SetLocalPosition({0, 3, -3});
  cabin->AddComponent<MeshRenderer>(Mesh::CreateBox({6, 3, 7}), Paint(Color(0.2f, 0.35f, 0.6f, 1)));
  AddFlare(scene, &hull->GetTransform());
}

void BuildPassengers(Scene& scene, GameObject& goal) {
  Transform& t = goal.GetTransform();
  GameObject* raft = scene.CreateObject("Life Raft", &t);
  raft->AddComponent<MeshRenderer>(Mesh::CreateCylinder(4, 1, 16), Paint(Color(1, 0.5f, 0.05f, 1)));
  const auto people = Paint(Color(0.95f, 0.8f, 0.2f, 1));
  // Three figures stand in a row 1.5 apart. The outer ones reach 1.5 + 0.4 = 1.9 from the middle,
  // well inside the raft's radius of 4, and as children of the raft they move with it.
  for (float x : {-1.5f, 0.0f, 1.5f}) {
    GameObject* p = scene.CreateObject("Passenger", &raft->GetTransform());
    p->GetTransform().SetLocalPosition({x, 1.5f, 0});
    p->AddComponent<MeshRenderer>(Mesh::CreateCapsule(0.4f, 1.7f), people);
  }
}
}  // namespace

int JeepLayer() { return EnsureLayer(12, "Jeep"); }
int FireLayer() { return EnsureLayer(13, "Fire"); }

void BuildSpecialMissionObjects(Scene& scene, GameObject& root, int levelId, LevelDataHandler& handler,
                                const SpecialsData& specials) {
  // Levels without a case get no objects. Only the fires use the root; the other cases work
  // through the handler's goals.
  switch (levelId) {
    case 3:
      if (GameObject* zone = Goal(handler, 0, levelId)) BuildDropTarget(scene, *zone, specials.DropTargetRadius);
      break;
    case 7: BuildFires(scene, root, specials); break;
    case 15:
      if (GameObject* boat = Goal(handler, 0, levelId)) BuildBoat(scene, *boat);
      // Tested apart from the boat, so a missing goal 0 does not keep the raft from being built at
      // goal 1.
      if (GameObject* raft = Goal(handler, 1, levelId)) BuildPassengers(scene, *raft);
      break;
    default: break;
  }
}

}  // namespace tv
