#pragma once
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

namespace tv {

// The fires of the fire-fighting mission: all burn at the start, and the pilot is led from the
// nearest burning one to the next until every one is out.
class FireManager : public Component {
 public:
  static inline FireManager* Instance = nullptr;
  int TotalFiresPutOut = 0;
  // Index = fire ID.
  std::vector<Ref<GameObject>> FireList;
  std::vector<int> FiresPutOut;

  void OnActivate() override { Instance = this; }
  void OnDeactivate() override { Instance = this; }
  void OnDestroy() override {
    if (Instance == this) Instance = nullptr;
  }

  void Reset();
  // Marks the nearest fire still burning on the minimap (or, with all out, clears the marks:
  // the mission then ends at its destination).
  void SetNextDestination();
  void FirePutOut(int ID);
  bool HasAllFiresBeenPutOut() const { return TotalFiresPutOut >= static_cast<int>(FireList.size()); }
  // The ID of the fire that is this object, or -1.
  int FireID(const GameObject* Object) const;

 private:
  void LeadToDestination();
};

}  // namespace tv
