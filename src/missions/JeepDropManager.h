#pragma once
#include <cstdint>

#include "platform/core/Vector3.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

namespace tv {

// The cargo aircraft's load: a jeep made ready at every flight start, released on the special
// action and judged where it lands.
class JeepDropManager : public Component {
 public:
  static inline JeepDropManager* Instance = nullptr;
  bool IsJeepDropping = false;
  float TimeSinceJeepDropped = 0;
  Ref<GameObject> ActiveJeepObject;
  // Jeeps still on board, and the weight of one.
  int TotalCargo = 0;
  float CargoWeight = 0;
  // The jeep (a body carrying a JeepDropHandler).
  TemplateBuilder JeepObject;
  // The release point under the cargo aircraft.
  Ref<GameObject> JeepSpawnPos;
  Vector3 StoredWantedDropZone;
  // How far the last jeep came down from its drop zone (-1: none has landed this flight).
  float LastLandingDistance = -1;

  void OnCreate() override { Instance = this; }
  void OnDestroy() override {
    if (Instance == this) Instance = nullptr;
  }

  void SpawnJeep();
  void DropJeep();
  void OnJeepLanded(const Vector3& Position);
  void CleanupJeep();
};

// On the jeep: its first contact after a release with the ground, the sea or a building is its
// landing (an aircraft it brushes is none of those).
class JeepDropHandler : public Component {
 public:
  // Layers the jeep does not land on; the scene sets the aircraft's.
  uint32_t IgnoredLayers = 0;
  void OnCollisionEnter(const Collision& c) override;
  void OnTriggerEnter(Collider& other) override;

 private:
  void Landed();
};

}  // namespace tv
