#pragma once
#include <vector>

#include "platform/core/Vector3.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"

namespace tv {

class Camera;
class FlightHandler;

// The chase camera of the flight: follows the current aircraft from an orbit position behind
// and above it and switches between its viewpoints. The flight controller resets it at every
// start and sets its clip ranges.
class CameraFollow : public Component {
 public:
  static inline CameraFollow* Instance = nullptr;
  Ref<Camera> MainCamera;
  // What the camera chases and looks at: the current aircraft's root.
  Ref<GameObject> LookAtTransform;
  Ref<FlightHandler> FH;
  // Orbit radii along the aircraft's right and travel directions, and the height above it.
  float XAdjust = 10, YAdjust = 10, ZAdjust = 10;
  // Radians: -1.55 sits behind the aircraft, +1.55 in front of it.
  float RotationAngle = -1.55f;
  float TargetRotationAngle = -1.55f;
  float RotationAngleSpeed = 3;
  float FollowSpeed = 30;
  // The aircraft's fixed viewpoints; CameraAngleID 0 is the chase view, n the n-th viewpoint.
  std::vector<Ref<GameObject>> CameraAngles;
  int CameraAngleID = 0;
  float MinClipRange = 0;
  // How far the camera keeps above the ground it sees below it.
  static constexpr float GroundClearance = 7;
  static constexpr float GroundProbeLength = 20;

  // Takes the current aircraft, its offsets and viewpoints, goes back to the chase view and
  // places the camera behind it at once.
  void ResetCamera();
  // With SetMinClipRange the value also becomes the lowest near clip allowed from then on.
  void SetNearClipRange(float NearClip, bool SetMinClipRange = false);
  void SetFarClipRange(float FarClip);
  // Moves on to the aircraft's next viewpoint (the chase view, then its extra angles, then the
  // chase view again).
  void NextCamera();

  // Where the chase view wants the camera now (before the ground floor).
  Vector3 ChaseTarget() const;

  void OnCreate() override;
  void OnDestroy() override;
  // After the physics poses have been interpolated and every frame hook has moved things.
  void OnLateFrame() override;

 private:
  bool CanFollow() const;
  void Follow(float dt, bool snap);
};

}  // namespace tv
