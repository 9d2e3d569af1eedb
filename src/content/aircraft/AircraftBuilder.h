#pragma once
#include "platform/physics/PhysicsMaterial.h"
#include "platform/scene/GameObject.h"
#include "roster/data/PlaneInternalData.h"

namespace tv {

class Scene;
class Transform;

// Assembles the flyable aircraft from primitives: the body with its compound colliders, the
// named part slots, wheels, gear legs and the flight components that drive them.
class AircraftBuilder {
 public:
  // Layers every aircraft and its ground live on; named on first use.
  static int PlaneLayer();
  static int GroundLayer();

  // The aircraft with roster ID `id` and roster entry `plane` (its engine count, seaplane and
  // gear facts), inactive parts included, at the origin. The wheels share `wheelMaterial` (the
  // flight controller owns its friction).
  static GameObject* Build(Scene& scene, int id, const PlaneInternalData& plane,
                           const PhysicsMaterialHandle& wheelMaterial, Transform* parent = nullptr);
  // Aircraft this builder knows.
  static bool CanBuild(int id);
  // Child objects the mission systems look up: the spray particles of the water bombers (2, 7)
  // and the release point of the cargo aircraft's jeep (9).
  static constexpr const char* SprayerName = "WaterSprayer";
  static constexpr const char* JeepSpawnName = "JeepSpawnPos";
};

}  // namespace tv
