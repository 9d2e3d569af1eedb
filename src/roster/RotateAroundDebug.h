#pragma once
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

namespace tv {

// The plane select screen's preview camera: it orbits the stage's pivot at the selected
// aircraft's zoom distance, slowly by itself, or as the player drags.
class RotateAroundDebug : public Component {
 public:
  Ref<GameObject> RotateAround;  // the pivot
  float WaitTimeForAutoControl = 5;
  float LerpSpeed = 10;
  float Angle = 900;  // radians
  float ManualControlTimer = 0;

  void MoveAngleDelta(float Delta);
  void OnFrame() override;
  // Where the camera heads for: on the circle round the pivot, Z ÷ 2.33 above it.
  static Vector3 OrbitPoint(const Transform& pivot, float angle, float zoom);
};

}  // namespace tv
