// Every airport's lamps: a row along each edge of each runway from its forward threshold
// (lamp 0), so the Normal sweep runs with the forward take-off and Reverse with the backward
// one, and a four-lamp beacon on a mast beside the first runway. They stand under the airport's
// own object, never under the switchable runway objects, so they show on every flight.
#include <cmath>
#include <memory>
#include <string>

#include "content/scene/GameScene.h"
#include "content/scene/SceneContext.h"
#include "content/scene/SkyScene.h"
#include "missions/RunwayData.h"
#include "platform/core/Log.h"
#include "platform/core/Mathf.h"
#include "platform/render/LensFlare.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Layers.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"
#include "world/RunwayLightFlash.h"
#include "world/TowerLightFlash.h"
#include "world/UnlitManager.h"

namespace tv {

namespace {
constexpr float kLampHeight = 0.6f;  // above the runway surface
constexpr float kLampOutside = 3;    // beyond each edge
constexpr float kLampSize = 0.016f;  // of the view height
constexpr float kMastHeight = 28;
constexpr float kMastBeside = 90;  // from the runway's edge, on the flattened ground
const Color kBeacon(1, 0.16f, 0.1f, 1);
constexpr float kBeaconReach = 7000;  // as far as the runway rows show

GameObject* Lamp(Scene& scene, Transform* parent, const std::string& name, const Vector3& at, float size,
                 const Color& tint) {
  GameObject* o = scene.CreateObject(name, parent);
  o->SetLayer(LampsLayer());
  o->GetTransform().SetPosition(at);
  auto* flare = o->AddComponent<LensFlare>();
  flare->Size = size;
  flare->Brightness = 1.4f;  // reads against a sunlit runway
  flare->Tint = tint;
  return o;
}

GameObject* FindChild(GameObject& parent, const std::string& name) {
  for (Transform* child : parent.GetTransform().Children())
    if (child->GetGameObject().Name() == name) return &child->GetGameObject();
  return nullptr;
}

RunwayLightFlash* BuildRows(Scene& scene, GameObject& airport, const RunwaySiteData& r, size_t index) {
  GameObject* rows = scene.CreateObject("Lamps_" + std::to_string(index), &airport.GetTransform());
  rows->SetLayer(LampsLayer());
  auto* flash = rows->AddComponent<RunwayLightFlash>();
  const float rad = r.Heading * Mathf::Deg2Rad;
  const Vector3 along(std::sin(rad), 0, std::cos(rad)), right(std::cos(rad), 0, -std::sin(rad));
  const Vector3 threshold = r.Position - along * (r.Length * 0.5f) + Vector3(0, kLampHeight, 0);
  const float spacing = r.Lamps > 1 ? r.Length / static_cast<float>(r.Lamps - 1) : 0;
  const float side = r.Width * 0.5f + kLampOutside;
  const Color tint = AirportData{}.RunwayLightColor;
  Transform* t = &rows->GetTransform();
  for (int i = 0; i < r.Lamps; ++i) {
    const Vector3 at = threshold + along * (spacing * static_cast<float>(i));
    const std::string n = std::to_string(i);
    flash->LandingLightsLeft.emplace_back(
        Lamp(scene, t, "Left_" + n, at - right * side, kLampSize, tint)->GetComponent<LensFlare>());
    flash->LandingLightsRight.emplace_back(
        Lamp(scene, t, "Right_" + n, at + right * side, kLampSize, tint)->GetComponent<LensFlare>());
  }
  return flash;
}

// A grey mast with a red beacon housing and four lamps round its top, one lit at a time.
void BuildTower(Scene& scene, GameObject& airport, const RunwaySiteData& r, const std::shared_ptr<Material>& housing) {
  const float rad = r.Heading * Mathf::Deg2Rad;
  const Vector3 right(std::cos(rad), 0, -std::sin(rad));
  const Vector3 foot = r.Position + right * (r.Width * 0.5f + kMastBeside);
  GameObject* mast = scene.CreateObject("Tower", &airport.GetTransform());
  mast->GetTransform().SetPosition(foot);
  auto mastLook = std::make_shared<Material>(Shaders::Lit);
  mastLook->SetMainColor(Color(0.55f, 0.56f, 0.58f));
  GameObject* pole = scene.CreateObject("Mast", &mast->GetTransform());
  pole->GetTransform().SetLocalPosition({0, kMastHeight * 0.5f, 0});
  pole->AddComponent<MeshRenderer>(Mesh::CreateBox({2.4f, kMastHeight, 2.4f}), mastLook);
  GameObject* cap = scene.CreateObject("Beacon Housing", &mast->GetTransform());
  cap->GetTransform().SetLocalPosition({0, kMastHeight + 0.8f, 0});
  cap->AddComponent<MeshRenderer>(Mesh::CreateBox({3, 1.6f, 3}), housing);
  auto* beacon = mast->AddComponent<TowerLightFlash>();
  const Vector3 corners[] = {{1.6f, 0, 1.6f}, {1.6f, 0, -1.6f}, {-1.6f, 0, -1.6f}, {-1.6f, 0, 1.6f}};
  for (size_t i = 0; i < 4; ++i) {
    GameObject* lamp = Lamp(scene, &mast->GetTransform(), "Beacon_" + std::to_string(i),
                            foot + corners[i] + Vector3(0, kMastHeight + 1.7f, 0), 0.014f, kBeacon);
    auto* flare = lamp->GetComponent<LensFlare>();
    flare->DisabledDuringPlay = i != 0;  // one lamp lit at a time
    flare->MaxDistance = kBeaconReach;
    beacon->TowerLights.emplace_back(flare);
  }
}
}  // namespace

void BuildAirportLamps(GameSceneContext& ctx) {
  Scene& scene = ctx.TheScene;
  // The beacon housings fake their light; the unlit manager holds their material.
  auto housing = std::make_shared<Material>(Shaders::UnlitFakeLighting);
  housing->SetMainColor(Color(0.7f, 0.12f, 0.08f));
  auto* unlit = ctx.Managers->AddComponent<UnlitManager>();
  unlit->UnlitFakeLightingMats.push_back(housing);
  for (const AirportSiteData& site : ctx.Content.Airports) {
    GameObject* airport = scene.FindIncludingInactive("Airport_" + std::to_string(site.ID));
    if (!airport) {
      Log::Error("Airport " + std::to_string(site.ID) + " has no object \"Airport_" + std::to_string(site.ID) +
                 "\" for its lamps");
      continue;
    }
    for (size_t i = 0; i < site.Runways.size(); ++i) {
      RunwayLightFlash* flash = BuildRows(scene, *airport, site.Runways[i], i);
      GameObject* runway = FindChild(*airport, "Runway_" + std::to_string(i));
      if (RunwayData* data = runway ? runway->GetComponent<RunwayData>() : nullptr) data->RunwayLightHandler = flash;
    }
    if (!site.Runways.empty()) BuildTower(scene, *airport, site.Runways.front(), housing);
  }
}

}  // namespace tv
