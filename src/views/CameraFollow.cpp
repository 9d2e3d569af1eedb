#include "views/CameraFollow.h"

#include <cmath>

#include "flight/FlightHandler.h"
#include "flight/FlightManager.h"
#include "platform/core/Mathf.h"
#include "platform/loop/Time.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/scene/Transform.h"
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
  if (!Instance) Instance = this;
}

void CameraFollow::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void CameraFollow::ResetCamera() {
  FlightManager* fm = FlightManager::Instance;
  FlightHandler* fh = fm ? fm->CurrentFlightHandler() : nullptr;
  FH = fh;
  // The aircraft's reset names the part to chase; without one, the aircraft itself.
  GameObject* look = LookAtTransform.Get();
  if (!look || !fh || look->GetComponentInParent<FlightHandler>() != fh)
    LookAtTransform = fh ? &fh->GetGameObject() : nullptr;
  CameraAngles.clear();
  if (fh) {
    XAdjust = fh->CameraXAdjust;
    YAdjust = fh->CameraYAdjust;
    // The aircraft give the distance behind them as a signed offset along their nose; the orbit
    // takes a radius and puts it behind through its angle.
    ZAdjust = std::fabs(fh->CameraZAdjust);
    CameraAngles = fh->ExtraCameraAngles;
  }
  CameraAngleID = 0;
  RotationAngle = TargetRotationAngle = -1.55f;
  SetNearClipRange(1, true);
  if (CanFollow()) Follow(0, true);
}

void CameraFollow::SetNearClipRange(float NearClip, bool SetMinClipRange) {
  if (SetMinClipRange) MinClipRange = NearClip;
  Camera* cam = MainCamera.Get();
  if (cam && cam->NearClipPlane != NearClip) cam->NearClipPlane = std::fmax(NearClip, MinClipRange);
}

void CameraFollow::SetFarClipRange(float FarClip) {
  if (Camera* cam = MainCamera.Get()) cam->FarClipPlane = FarClip;
}

void CameraFollow::NextCamera() {
  int next = CameraAngleID + 1;
  if (next > static_cast<int>(CameraAngles.size())) next = 0;
  CameraAngleID = next;
  if (const char* text = ViewMessage(next)) {
    SetNearClipRange(1, true);
    MessageLogManager::Post(text, MessageLogManager::MessageType::Normal, true);
  }
}

bool CameraFollow::CanFollow() const { return FlightManager::IsIngame() && LookAtTransform && FH; }

Vector3 CameraFollow::ChaseTarget() const {
  const Transform& target = LookAtTransform->GetTransform();
  const FlightManager* fm = FlightManager::Instance;
  Vector3 travel = FH->ForceDirection;
  if (travel.SqrMagnitude() < 1e-6f) travel = target.Forward();
  const bool worldUp = !fm || fm->IsCrashed || fm->IsControllable;
  const Vector3 up = worldUp ? Vector3::Up() : target.Up();
  return target.Position() + target.Right() * (std::cos(RotationAngle) * XAdjust) +
         travel.Normalized() * (std::sin(RotationAngle) * ZAdjust) + up * YAdjust;
}

void CameraFollow::Follow(float dt, bool snap) {
  Transform& self = GetTransform();
  const FlightManager* fm = FlightManager::Instance;
  const Vector3 focus = LookAtTransform->GetTransform().Position();
  // After a crash the camera holds where it was and watches the wreck.
  if (!snap && fm && fm->IsCrashed) {
    self.LookAt(focus);
    return;
  }
  // The step rates are per physics step; the same pull over any frame length.
  const float step = Time::FixedDeltaTime() > 0 ? Time::FixedDeltaTime() : 0.02f;
  const float steps = dt / step;
  auto pull = [&](float rate) { return snap ? 1.0f : 1.0f - std::pow(1.0f - Mathf::Clamp01(rate * step), steps); };
  RotationAngle = Mathf::Lerp(RotationAngle, TargetRotationAngle, pull(RotationAngleSpeed));

  Vector3 wanted = ChaseTarget();
  RaycastHit hit;
  const Vector3 from = snap ? wanted : self.Position();
  const uint32_t ground = fm ? fm->GroundLayerMask : Physics::AllLayers;
  float floor = GroundClearance;
  if (Physics::Raycast(from, Vector3::Down(), hit, GroundProbeLength, ground)) floor = hit.point.y + GroundClearance;
  if (wanted.y < floor) wanted.y = floor;
  self.SetPosition(snap ? wanted : Vector3::Lerp(self.Position(), wanted, pull(FollowSpeed)));
  self.LookAt(focus);
}

void CameraFollow::OnLateFrame() {
  if (!CanFollow()) return;
  const FlightManager* fm = FlightManager::Instance;
  if (CameraAngleID >= 1) {
    // A crash always brings the chase view back.
    if (fm && fm->IsCrashed) {
      CameraAngleID = 0;
      return;
    }
    const size_t index = static_cast<size_t>(CameraAngleID - 1);
    GameObject* view = index < CameraAngles.size() ? CameraAngles[index].Get() : nullptr;
    if (view) {
      GetTransform().SetPositionAndRotation(view->GetTransform().Position(), view->GetTransform().Rotation());
      return;
    }
    CameraAngleID = 0;
  }
  // Rolling backwards under control swings the camera round to the front.
  const bool backwards =
      fm && Mathf::RoundToInt(FH->PlaneSpeed) < 0 && !fm->IsCrashed && fm->IsControllable && fm->TotalTimeInLevel > 1;
  TargetRotationAngle = backwards ? 1.55f : -1.55f;
  Follow(Time::DeltaTime(), false);
}

}  // namespace tv
