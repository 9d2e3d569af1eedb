#pragma once
#include <vector>

#include "platform/core/Quaternion.h"
#include "platform/core/Vector3.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"

namespace tv {

class Camera;
class FlightHandler;
class Rigidbody;

// The chase camera of the flight: swings on an orbit behind (or, rolling backwards, in front of)
// the current aircraft, keeps above the ground, can be turned by a drag, and steps through the
// aircraft's fixed viewpoints. It moves in the physics step through its own kinematic body, so
// it keeps in step with the aircraft's body; the first instance created is the one the game uses.
class CameraFollow : public Component {
 public:
  static inline CameraFollow* Instance = nullptr;
  // What the camera chases and looks at: the current aircraft's root.
  Ref<GameObject> LookAtTransform;
  Ref<Rigidbody> SelfRigidbody;
  Ref<Camera> SelfCamera;
  Ref<FlightHandler> FH;
  // Orbit radii along the aircraft's right and travel directions, and the height above it.
  float XAdjust = 10, YAdjust = 10, ZAdjust = 10;
  // Radians: -1.55 sits behind the aircraft, +1.55 in front of it.
  float RotationAngle = -1.55f;
  float TargetRotationAngle = -1.55f;
  float RotationAngleSpeed = 3;
  float FollowSpeed = 30;
  float TimeSinceUserRotationAngle = 0;
  // How long a drag keeps its angle before the automatic one returns.
  float UserRotationAngleEndTime = 5;
  // The aircraft's fixed viewpoints; CameraAngleID 0 is the chase view, n the n-th viewpoint.
  std::vector<Ref<GameObject>> CameraAngles;
  int CameraAngleID = 0;
  float MinClipRange = 0;

  static constexpr float BehindAngle = -1.55f, InFrontAngle = 1.55f;
  // The floor: this far above the ground found within GroundProbeLength below the camera.
  static constexpr float GroundClearance = 7;
  static constexpr float GroundProbeLength = 20;
  // Screen pixels of drag per radian of orbit (negative: a drag to the right turns it back).
  static constexpr float DragPixelsPerRadian = -200;

  bool IsUserRotationAngleActive() const { return isUserRotationAngleActive_; }

  // Takes the current aircraft's handler, offsets and viewpoints and goes back to the chase
  // view behind it.
  void ResetCamera();
  // With SetMinClipRange the value also becomes the lowest near clip allowed from then on.
  void SetNearClipRange(float NearClip, bool SetMinClipRange);
  void SetFarClipRange(float FarClip);
  // The chase view, then each viewpoint in turn, then the chase view again.
  void NextCameraAngle();
  // What a drag does: delta x turns the orbit, and the automatic swing waits.
  void UserRotationAngleInput(float Delta_x, float Delta_y);

  // Where the chase view wants the camera, before the ground floor.
  Vector3 ChaseTarget() const;
  // The lowest height the camera may take at `from` (a ray straight down).
  float GroundFloor(const Vector3& from) const;

  void OnCreate() override;
  void OnDestroy() override;
  void OnPhysicsStep() override;
  void OnFrame() override;

 private:
  bool CanFollow() const;
  // The chased node's pose: its body's inside a physics step (its transform may be interpolated).
  Vector3 TargetPosition() const;
  Quaternion TargetRotation() const;
  void MoveTo(const Vector3& position, const Quaternion& rotation, bool teleport);
  bool isUserRotationAngleActive_ = false;
};

}  // namespace tv
