/*
 * Integrates a spin rate each frame and turns the propeller node by it. A reset stops the
 * propeller and looks up the engine count; each step then combines the engine state with one
 * throttle lever to find the rate and the angle. A broken propeller holds its last pose until the
 * next reset.
 */
#include "flight/PropellerController.h"

#include <cmath>

#include "flight/FlightManager.h"
#include "flight/ThrottleStateHandler.h"
#include "platform/core/Mathf.h"
#include "platform/loop/Time.h"
#include "platform/scene/Transform.h"
#include "roster/PlaneManager.h"

namespace tv {

void PropellerController::OnCreate() {
  // Recorded before the reset, which writes this rotation back to the node.
  OriginalLocalRot = GetTransform().LocalRotation();
  ResetPropeller();
}

void PropellerController::ResetPropeller() {
  CurSpeed = 0;
  IsBroken = false;
  GetTransform().SetLocalRotation(OriginalLocalRot);
  int id = -1;
  if (PlaneManager::Instance)
    id = PlaneManager::Instance->CurrentPlane >= 0 ? PlaneManager::Instance->CurrentPlane
                                                   : PlaneManager::Instance->SelectedPlaneID;
  if (const PlaneInternalData* d = PlaneManager::Instance ? PlaneManager::Instance->GetPlaneData(id) : nullptr)
    TotalEngines = d->TotalEngines;
}

void PropellerController::OnFrame() { Advance(Time::DeltaTime()); }

void PropellerController::Advance(float dt) {
  if (IsBroken) return;
  FlightManager* fm = FlightManager::Instance;
  const float a = (fm && fm->IsEngineStarted && !fm->IsCrashed) ? 1.0f : -1.0f;
  float t = 1;
  if (ThrottleStateHandler* levers = ThrottleStateHandler::Instance) {
    using T = ThrottleStateHandler::ThrottleType;
    // Lower ids read the left lever: with four engines 0 and 1 go left, 2 and 3 right; with three,
    // only 0 goes left.
    T lever = TotalEngines < 2 ? T::Middle : (PropellerID < TotalEngines / 2 ? T::Left : T::Right);
    t = Mathf::Clamp(levers->GetThrottle(lever), 0.05f, 1.0f);
  }
  // Without a top rate or a spin-up time the propeller cannot spin: no rate to reach, and the
  // step would divide by zero.
  if (MaxSpeed <= 0 || TimeToMax <= 0) {
    CurSpeed = 0;
    return;
  }
  const float s = a * dt * MaxSpeed / TimeToMax;
  CurSpeed = Mathf::Clamp(CurSpeed + s, 0, MaxSpeed);
  // Only spin-up is drawn towards the lever; winding down keeps its straight ramp to zero.
  if (s >= 0) CurSpeed = Mathf::Lerp(CurSpeed / MaxSpeed, t, 3 * dt) * MaxSpeed;
  Angle = std::fmod(Angle + CurSpeed * dt, 360.0f);
  GetTransform().SetLocalRotation(Quaternion::AngleAxis(Angle, Vector3::Forward()));
}

}  // namespace tv
