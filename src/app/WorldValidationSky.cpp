/*
 * Judges whether the sky is complete, first as files and then as objects in the built scene, and
 * reports one Result whose Detail names the first problem met. Each step returns at once on
 * failure, so later steps can use what earlier ones proved. The runway lamps are judged last by a
 * helper that answers with a text, where an empty one means no problem.
 */
#include <string>

#include "app/WorldValidation.h"
#include "content/scene/GameScene.h"
#include "content/sky/SkyChecks.h"
#include "platform/render/Camera.h"
#include "platform/render/LensFlare.h"
#include "platform/render/Material.h"
#include "platform/scene/Layers.h"
#include "platform/scene/Scene.h"
#include "world/RunwayLightFlash.h"
#include "world/SkyboxManager.h"
#include "world/SkyboxRotationCopy.h"

namespace tv::WorldValidation {

namespace {
Result Failed(std::string detail) { return {.Name = "sky", .Ok = false, .Detail = std::move(detail)}; }

// Two rows on the "Lamps" layer for every runway of the content.
std::string LampsProblem(const Context& c) {
  const int lamps = Layers::NameToLayer("Lamps");
  size_t runways = 0;
  // The content sets the number expected: two airports with 2 and 1 runways need 3 lamp rows in
  // the scene.
  for (const AirportSiteData& a : c.Content->Airports) runways += a.Runways.size();
  const auto rows = c.TheScene->FindComponents<RunwayLightFlash>(true);
  if (rows.size() != runways)
    return std::to_string(rows.size()) + " lamp rows for " + std::to_string(runways) + " runways";
  // The inner list holds pointers to the two sides' containers, so neither is copied. An empty
  // reference is reported just like a lamp on another layer.
  for (const RunwayLightFlash* r : rows)
    for (const auto* row : {&r->LandingLightsLeft, &r->LandingLightsRight})
      for (const Ref<LensFlare>& f : *row)
        if (!f || f->GetGameObject().Layer() != lamps)
          return "a lamp of " + r->GetGameObject().Name() + " is off \"Lamps\"";
  return "";
}
}  // namespace

// The panoramas, then the sky as the scene holds it: the dome on "Sky" with its shader and
// lights, its camera drawing it alone, and the runways' lamps.
Result Sky(const Context& c) {
  Result r = WorldChecks::Sky(c.AssetDir);
  if (!r.Ok) return r;
  const int skyLayer = Layers::NameToLayer("Sky");
  SkyboxManager* sky = SkyboxManager::Instance;
  // The null test has to come first, since the last test calls through the pointer. A negative
  // layer is refused by itself, before it can be compared with the dome's layer.
  if (!sky || skyLayer < 0 || sky->GetGameObject().Layer() != skyLayer)
    return Failed("no sky manager on a dome on the \"Sky\" layer");
  if (!sky->CachedMaterial || sky->CachedMaterial->ShaderName() != SkyboxManager::ShaderName)
    return Failed("the dome does not draw with " + std::string(SkyboxManager::ShaderName));
  for (const auto& l : sky->RealtimeLights)
    if (!l.LightObj) return Failed("a real-time light of the sky is missing");
  // The camera is looked up through the component that sits beside it. With no scene both pointers
  // stay null, so the next test fails.
  const auto* copy = c.TheScene ? c.TheScene->FindComponent<SkyboxRotationCopy>(true) : nullptr;
  const Camera* cam = copy ? copy->GetComponent<Camera>() : nullptr;
  // The mask must equal the sky's exactly: a camera that draws the sky and one more layer is
  // refused too.
  if (!cam || cam->CullingMask != Layers::Mask(skyLayer)) return Failed("no camera draws the sky alone");
  // Without content there is no runway count to compare with, so the lamps are skipped.
  if (c.Content && c.TheScene)
    if (std::string lamps = LampsProblem(c); !lamps.empty()) return Failed(lamps);
  // This is still the asset check's Result, so a pass reports that check's own name and detail.
  return r;
}

}  // namespace tv::WorldValidation
