/*
 * Adds the minimap, water spraying, cargo drop and respawn components to the managers' object and
 * connects them to aircraft that are already built. BuildMissionSystems walks the flight manager's
 * list, finds the sprayer and the jeep's release point by name inside each aircraft, and hands
 * them to their managers. The jeep is passed on as a build function, while the respawn button is
 * made at once and starts hidden. The flight manager's list and the main map have to be in place
 * beforehand, since whatever is absent is skipped silently.
 */
#include "content/scene/MissionSystems.h"

#include <memory>
#include <string>

#include "content/aircraft/AircraftBuilder.h"
#include "content/scene/HudLayout.h"
#include "content/scene/SceneWidgets.h"
#include "content/scene/SpecialHud.h"
#include "content/scene/SpecialMissionObjects.h"
#include "flight/FlightHandler.h"
#include "flight/FlightManager.h"
#include "missions/JeepDropManager.h"
#include "missions/WaterReferences.h"
#include "missions/WaterSprayHandler.h"
#include "missions/WaterSprayerManager.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/scene/Layers.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Sprite.h"
#include "platform/widgets/TouchArea.h"
#include "ui/MenuButtonHandler.h"
#include "ui/MenuScreenManager.h"
#include "ui/RespawnButtonManager.h"
#include "views/MinimapManager.h"

namespace tv {

namespace {
GameObject* FindDescendant(GameObject& root, const std::string& name) {
  // Depth first: a child's whole subtree is searched before its next sibling, and the first match
  // wins. The root's own name is not tested, and null means that no descendant has the name.
  for (Transform* child : root.GetTransform().Children()) {
    GameObject& o = child->GetGameObject();
    if (o.Name() == name) return &o;
    if (GameObject* found = FindDescendant(o, name)) return found;
  }
  return nullptr;
}

std::shared_ptr<Material> Paint(const Color& c) {
  // A new material for each call, so recolouring one part later leaves the others as they are.
  auto m = std::make_shared<Material>();
  m->SetMainColor(c);
  return m;
}

// The cargo jeep: a boxy olive body on four wheels under an orange canopy. Its drag holds the
// fall near 10 units/s, as a parachute would.
GameObject* BuildJeep(Scene& scene, Transform* parent) {
  // The collider and the visible body share this size, so what is seen and what collides stay the
  // same.
  const Vector3 bodySize(1.8f, 1.1f, 3.6f);
  GameObject* jeep = scene.CreateObject("Jeep", parent);
  jeep->SetLayer(JeepLayer());
  auto* body = jeep->AddComponent<Rigidbody>();
  body->SetMass(1500);
  // The fall settles where drag balances gravity: with gravity near 9.8 and a drag of 1 that is
  // about 9.8 / 1 units/s. Doubling the drag would halve the speed, while the mass has no part in
  // it.
  body->SetDrag(1);
  body->SetAngularDrag(2);
  body->SetInterpolation(Rigidbody::Interpolations::Interpolate);
  jeep->AddComponent<BoxCollider>(bodySize);
  jeep->AddComponent<MeshRenderer>(Mesh::CreateBox(bodySize), Paint({0.33f, 0.4f, 0.22f, 1}));
  // Parts are for show only: they get a mesh but no collider, so the box above remains the jeep's
  // whole collision shape. The layer is copied from the jeep, which must therefore have its own
  // layer before the first part is made.
  auto part = [&](const char* name, Vector3 at, std::shared_ptr<Mesh> mesh, const Color& c) {
    GameObject* o = scene.CreateObject(name, &jeep->GetTransform());
    o->SetLayer(jeep->Layer());
    o->GetTransform().SetLocalPosition(at);
    o->AddComponent<MeshRenderer>(std::move(mesh), Paint(c));
    return o;
  };
  part("Cabin", {0, 0.85f, -0.4f}, Mesh::CreateBox({1.7f, 0.6f, 1.6f}), {0.28f, 0.34f, 0.19f, 1});
  const Color tyre(0.1f, 0.1f, 0.1f, 1);
  // The wheel centres lie 0.1 outside the body's sides (half width 0.9) and level with its
  // underside (half height 0.55).
  for (float x : {-1.0f, 1.0f})
    for (float z : {-1.2f, 1.2f}) {
      GameObject* wheel = part("Wheel", {x, -0.55f, z}, Mesh::CreateCylinder(0.45f, 0.35f, 14), tyre);
      wheel->GetTransform().SetLocalEulerAngles({0, 0, 90});  // axle across the body
    }
  // Scaling the height to 0.35 flattens the sphere into a canopy, 6 units above the body's centre.
  part("Parachute", {0, 6, 0}, Mesh::CreateSphere(3.2f, 16, 6), {0.95f, 0.5f, 0.12f, 1})
      ->GetTransform()
      .SetLocalScale({1, 0.35f, 1});
  // The jeep is released from a point on an aircraft, so the aircraft's layer is the one put in
  // the ignore mask.
  jeep->AddComponent<JeepDropHandler>()->IgnoredLayers = Layers::Mask(AircraftBuilder::PlaneLayer());
  return jeep;
}

// The centre of the head-up display, hidden until a crash.
GameObject* BuildRespawnButton(Scene& scene, Transform* hud) {
  // A full retry of the mission (the respawn counts no extra failure; the crash did).
  return &AddButton(scene, hud,
                    {.name = "Respawn Button",
                     .depth = 40,
                     .color = Color(0.8f, 0.3f, 0.2f, 1),
                     .anchor = HudLayout::At(nullptr, {0.5f, 0.5f}, {0, 0}, {230, 96}),
                     .active = false,
                     .action = MenuButtonHandler::ButtonAction::ResetAndFreezePlane,
                     .text = "重新起飞",
                     .textSize = 34})
              .Key->GetGameObject();
}
}  // namespace

void BuildMissionSystems(Scene& scene, GameObject& managers, Transform* hud) {
  managers.AddComponent<MinimapManager>();
  auto* water = managers.AddComponent<WaterSprayerManager>();
  auto* jeeps = managers.AddComponent<JeepDropManager>();
  // Only the function is stored here; no jeep exists until it is called.
  jeeps->JeepObject = BuildJeep;

  // The aircraft carry their sprayers and the jeep's release point; the managers hold them.
  if (auto* flight = managers.GetComponent<FlightManager>()) {
    // The index is stored with the sprayer as the aircraft's id. Empty slots are skipped but still
    // counted, so with slot 1 empty the sprayer of slot 2 keeps id 2.
    for (size_t id = 0; id < flight->FlightHandlerList.size(); ++id) {
      FlightHandler* fh = flight->FlightHandlerList[id].Get();
      if (!fh) continue;
      GameObject& aircraft = fh->GetGameObject();
      if (GameObject* sprayer = FindDescendant(aircraft, AircraftBuilder::SprayerName)) {
        if (auto* particles = sprayer->GetComponent<ParticleSystem>())
          water->WaterData.push_back({particles, static_cast<int>(id)});
        // Added even when the sprayer has no particle system; in that case only the WaterData
        // entry is left out.
        sprayer->AddComponent<WaterSprayHandler>()->AllowsLayers = Layers::Mask(FireLayer());
      }
      // There is a single release point for all aircraft: if several carry one, the last in the
      // list is kept.
      if (GameObject* spawn = FindDescendant(aircraft, AircraftBuilder::JeepSpawnName)) jeeps->JeepSpawnPos = spawn;
    }
  }

  auto* respawn = managers.AddComponent<RespawnButtonManager>();
  // Without a head-up display the respawn manager still exists, but its button stays unset and the
  // special displays are not built.
  if (hud) {
    respawn->RespawnButton = BuildRespawnButton(scene, hud);
    BuildSpecialHud(scene, managers, *hud);
  }

  // The water of the map; the terrain fills in its colliders.
  if (auto* screens = managers.GetComponent<MenuScreenManager>())
    if (GameObject* map = screens->MainMap.Get())
      if (!map->GetComponent<WaterReferences>()) map->AddComponent<WaterReferences>();
}

}  // namespace tv
