/*
 * Keeps the flight camera on the current aircraft, either on a chase orbit or at a fixed
 * viewpoint. ResetCamera loads the handler, offsets and viewpoints; while FH is empty the physics
 * and frame hooks return early. In the chase view OnFrame only chooses the wanted orbit angle, and
 * OnPhysicsStep eases towards it and moves the body. At a viewpoint OnFrame places the camera and
 * the physics step only turns it.
 */
#include "views/CameraFollow.h"

#include <cmath>
#include <string>

#include "flight/FlightHandler.h"
#include "flight/FlightManager.h"
#include "platform/core/Log.h"
#include "platform/core/Mathf.h"
#include "platform/loop/Time.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/scene/Transform.h"
#include "roster/PlaneManager.h"
#include "ui/MessageLogManager.h"

namespace tv {

namespace {
const char* ViewMessage(int id) {
  switch (id) {
    case 0: return "切换到主相机!";
    case 1: return "切换到前置相机!";
    case 2: return "切换到机翼相机!";
    case 3: return "切换到天空相机!";
    default: return nullptr;
  }
}
}  // namespace

void CameraFollow::OnCreate() {
  if (Instance) return;  // the first one is the game's camera; a copy stays idle
  Instance = this;
  SelfRigidbody = GetComponent<Rigidbody>();
  SelfCamera = GetComponent<Camera>();
}

// Only the registered camera clears the pointer, so destroying an idle copy leaves the game's
// camera in place.
void CameraFollow::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void CameraFollow::ResetCamera() {
  const FlightManager* fm = FlightManager::Instance;
  const int plane = PlaneManager::Instance ? PlaneManager::Instance->CurrentPlane : -1;
  // Both checks come before the first assignment, so a bad aircraft index or an empty entry leaves
  // the previous aircraft's settings whole.
  TV_ERR_FAIL_COND_MSG(!fm || plane < 0 || plane >= static_cast<int>(fm->FlightHandlerList.size()),
                       "CameraFollow: PlaneManager.CurrentPlane " + std::to_string(plane) +
                           " is not an entry of FlightManager.FlightHandlerList");
  FlightHandler* fh = fm->FlightHandlerList[static_cast<size_t>(plane)].Get();
  TV_ERR_FAIL_COND_MSG(!fh, "CameraFollow: no flight handler for aircraft " + std::to_string(plane));
  FH = fh;
  XAdjust = fh->CameraXAdjust;
  YAdjust = fh->CameraYAdjust;
  ZAdjust = fh->CameraZAdjust;
  CameraAngles = fh->ExtraCameraAngles;
  CameraAngleID = 0;
  SetNearClipRange(1, true);
  // Straight behind the aircraft at once, rather than sweeping in from where the menus left it.
  RotationAngle = TargetRotationAngle = BehindAngle;
  isUserRotationAngleActive_ = false;
  // The settings above are taken even outside a flight; only the placement needs a running flight
  // and something to look at.
  if (!CanFollow()) return;
  Vector3 at = ChaseTarget();
  at.y = std::fmax(at.y, GroundFloor(at));
  MoveTo(at, Quaternion::LookRotation(TargetPosition() - at), true);
}

void CameraFollow::SetNearClipRange(float NearClip, bool SetMinClipRange) {
  if (SetMinClipRange) MinClipRange = NearClip;
  Camera* cam = SelfCamera.Get();
  // The floor is applied to the value written: with MinClipRange 1, asking for 0.3 sets 1.
  if (cam && cam->NearClipPlane != NearClip) cam->NearClipPlane = std::fmax(NearClip, MinClipRange);
}

void CameraFollow::SetFarClipRange(float FarClip) {
  if (Camera* cam = SelfCamera.Get()) cam->FarClipPlane = FarClip;
}

void CameraFollow::NextCameraAngle() {
  int next = CameraAngleID + 1;
  // IDs run from 0 to the number of viewpoints inclusive, since 0 is the chase view. With two
  // viewpoints the order is 0, 1, 2, 0.
  if (next > static_cast<int>(CameraAngles.size())) next = 0;
  CameraAngleID = next;
  // Views past 3 have no text, so they switch silently and leave the near clip as it was.
  if (const char* text = ViewMessage(next)) {
    SetNearClipRange(1, true);
    MessageLogManager::Post(text, MessageLogManager::MessageType::Normal, true);
  }
}

void CameraFollow::UserRotationAngleInput(float Delta_x, float /*Delta_y*/) {
  // Drags add up on the target, not on the current angle, so the camera eases after the finger.
  // 100 pixels to the right give 100 / -200 = -0.5 radians.
  TargetRotationAngle += Delta_x / DragPixelsPerRadian;
  isUserRotationAngleActive_ = true;
  TimeSinceUserRotationAngle = 0;
}

bool CameraFollow::CanFollow() const { return FlightManager::IsIngame() && LookAtTransform && FH; }

// Needs LookAtTransform to be set; callers check CanFollow first.
Vector3 CameraFollow::TargetPosition() const {
  if (const Rigidbody* body = LookAtTransform->GetComponent<Rigidbody>()) return body->Position();
  return LookAtTransform->GetTransform().Position();
}

Quaternion CameraFollow::TargetRotation() const {
  if (const Rigidbody* body = LookAtTransform->GetComponent<Rigidbody>()) return body->Rotation();
  return LookAtTransform->GetTransform().Rotation();
}

Vector3 CameraFollow::ChaseTarget() const {
  const FlightManager* fm = FlightManager::Instance;
  const Quaternion turn = TargetRotation();
  // While the player has control, or after a crash, the height is measured along world up, so
  // banking does not swing the camera sideways. Otherwise it follows the aircraft's own up.
  const bool worldUp = !fm || fm->IsCrashed || fm->IsControllable;
  const Vector3 up = worldUp ? Vector3::Up() : turn * Vector3::Up();
  // At -1.55 the cosine is about 0.02 and the sine about -1, so the camera sits ZAdjust behind
  // along ForceDirection. Swinging to +1.55 passes through 0, where it is XAdjust out on the
  // aircraft's right.
  return TargetPosition() + turn * Vector3::Right() * (std::cos(RotationAngle) * XAdjust) +
         FH->ForceDirection * (std::sin(RotationAngle) * ZAdjust) + up * YAdjust;
}

float CameraFollow::GroundFloor(const Vector3& from) const {
  const FlightManager* fm = FlightManager::Instance;
  RaycastHit hit;
  if (Physics::Raycast(from, Vector3::Down(), hit, GroundProbeLength, fm ? fm->GroundLayerMask : Physics::AllLayers))
    return hit.point.y + GroundClearance;
  // With no ground within the probe's reach, the floor is a plain world height of 7.
  return GroundClearance;
}

void CameraFollow::MoveTo(const Vector3& position, const Quaternion& rotation, bool teleport) {
  Rigidbody* body = SelfRigidbody.Get();
  if (!body || teleport) {
    GetTransform().SetPositionAndRotation(position, rotation);
    return;
  }
  body->MovePosition(position);
  body->MoveRotation(rotation);
}

void CameraFollow::OnPhysicsStep() {
  if (Instance != this || !CanFollow()) return;
  Rigidbody* body = SelfRigidbody.Get();
  TV_ERR_FAIL_COND_MSG(!body, "CameraFollow on \"" + GetGameObject().Name() + "\": no SelfRigidbody to move");
  if (CameraAngleID >= 1) {
    const size_t view = static_cast<size_t>(CameraAngleID - 1);
    if (GameObject* point = view < CameraAngles.size() ? CameraAngles[view].Get() : nullptr)
      body->MoveRotation(point->GetTransform().Rotation());
    return;
  }
  const float dt = Time::FixedDeltaTime();
  // The blend is per physics step: at a step of 0.02 s, 3 * 0.02 closes 6% of the remaining angle
  // each time.
  RotationAngle = Mathf::Lerp(RotationAngle, TargetRotationAngle, RotationAngleSpeed * dt);
  Vector3 target = ChaseTarget();
  const Vector3 from = body->Position();
  // The ground is probed below where the camera is now, not below the target it is heading for.
  target.y = std::fmax(target.y, GroundFloor(from));
  const Vector3 to = Vector3::Lerp(from, target, FollowSpeed * dt);
  body->MovePosition(to);
  const Vector3 look = TargetPosition() - to;
  // A camera practically on top of its target has no direction to look in, so it keeps its last
  // rotation.
  if (look.SqrMagnitude() > 1e-8f) body->MoveRotation(Quaternion::LookRotation(look));
}

void CameraFollow::OnFrame() {
  if (Instance != this || !CanFollow()) return;
  const FlightManager* fm = FlightManager::Instance;
  if (CameraAngleID >= 1) {
    if (fm && fm->IsCrashed) {
      CameraAngleID = 0;  // a crash always brings the chase view back
      return;
    }
    // The turn too: placing the camera restarts its body's smoothing, which would otherwise
    // show the turn of the step before.
    const size_t view = static_cast<size_t>(CameraAngleID - 1);
    if (GameObject* point = view < CameraAngles.size() ? CameraAngles[view].Get() : nullptr)
      GetTransform().SetPositionAndRotation(point->GetTransform().Position(), point->GetTransform().Rotation());
    return;
  }
  // While a drag holds, the automatic angle below is not applied; each new drag restarts the
  // countdown.
  if (isUserRotationAngleActive_) {
    TimeSinceUserRotationAngle += Time::DeltaTime();
    if (TimeSinceUserRotationAngle >= UserRotationAngleEndTime) isUserRotationAngleActive_ = false;
    return;
  }
  // Rolling backwards under control swings the camera round to the front.
  const bool backwards =
      fm && Mathf::RoundToInt(FH->PlaneSpeed) < 0 && !fm->IsCrashed && fm->IsControllable && fm->TotalTimeInLevel > 1;
  // The speed is rounded first, so -0.4 still counts as standing and does not flip the camera.
  TargetRotationAngle = backwards ? InFrontAngle : BehindAngle;
}

}  // namespace tv
