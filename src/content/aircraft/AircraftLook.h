#pragma once
#include <memory>

#include "content/data/AircraftModelData.h"
#include "platform/core/Vector3.h"

namespace tv {

class GameObject;
class Material;
class PartsRenderer;

// The look of a built aircraft: every part node gets its own modelled mesh (so a broken-off wing
// still looks like a wing), painted in the model's livery, all drawn by one PartsRenderer on the
// root; propellers turn into a disc when they spin fast. Touches no collider, mass or joint.
class AircraftLook {
 public:
  static PartsRenderer* Dress(GameObject& root, const AircraftModelData& model);

  // How far a part's mesh may reach outside its box collider: enough for roots to sink into the
  // fuselage and tips to rise, little enough that what is seen is what collides. Sweep beyond it
  // is reduced.
  static float DrawMargin(const Vector3& boxSize, float fuselageWidth);

  // Material slots of the aircraft's mesh: painted skin, glass, spinning discs.
  static std::shared_ptr<Material> BodyMaterial();
  static std::shared_ptr<Material> GlassMaterial();
  static std::shared_ptr<Material> DiscMaterial();

  // Children of a propeller node (which carries the spinner): its blades and its disc.
  static constexpr const char* BladesName = "PropellerBlades";
  static constexpr const char* DiscName = "PropellerDisc";
};

}  // namespace tv
