/*
 * Turns a control surface towards the stick input that FlightHandler smooths, for as long as the
 * part is unbroken.
 */
#include "flight/FlapController.h"

#include "flight/FlightHandler.h"
#include "flight/FlightManager.h"
#include "platform/core/Mathf.h"
#include "platform/loop/Time.h"
#include "platform/scene/Transform.h"

namespace tv {

void FlapController::OnCreate() { OriginalLocalRot = GetTransform().LocalRotation(); }

void FlapController::ResetFlap() {
  Angle = 0;
  IsBroken = false;
  GetTransform().SetLocalRotation(OriginalLocalRot);
}

void FlapController::OnFrame() {
  if (FlightManager::IsIngame()) Advance(Time::DeltaTime());
}

void FlapController::Advance(float dt) {
  // A broken surface holds its last angle until ResetFlap.
  if (IsBroken) return;
  FlightManager* fm = FlightManager::Instance;
  FlightHandler* fh = fm ? fm->CurrentFlightHandler() : nullptr;
  const float pitch = fh ? fh->PlayerPitchInput : 0.0f, roll = fh ? fh->PlayerRollInput : 0.0f;
  Quaternion turn;
  if (SelectedType == Type::Pitch) {
    // The frame time is the blend weight: from 0 towards 20, a 0.02 s frame moves 0.4 degrees.
    Angle = Mathf::Lerp(Angle, pitch * MaxAngle, dt);
    turn = Quaternion::AngleAxis(Angle, Vector3::Right());
  } else {
    Angle = Mathf::Lerp(Angle, -roll * MaxAngle, dt);
    turn = Quaternion::AngleAxis(Angle, Vector3::Up());
  }
  // Turning from the authored rotation, not the current one, keeps errors from building up.
  GetTransform().SetLocalRotation(OriginalLocalRot * turn);
  LastAngle = Angle;
}

}  // namespace tv
