/*
 * Turns an arrow towards the current target destination each frame and hides it in free flight. A
 * 2D arrow turns its sprite at once about the z axis, while a 3D arrow eases its whole rotation
 * towards the target.
 */
#include "views/ArrowPointer.h"

#include "flight/FlightHandler.h"
#include "flight/FlightManager.h"
#include "missions/LevelManager.h"
#include "platform/loop/Time.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Transform.h"
#include "platform/widgets/Sprite.h"
#include "views/InstrumentReads.h"

namespace tv {

void ArrowPointer::OnCreate() {
  if (Is2D && !SelfSprite) SelfSprite = GetGameObject().GetComponent<Sprite>();
  if (!Is2D && !SelfRenderer) SelfRenderer = GetGameObject().GetComponent<MeshRenderer>();
}

void ArrowPointer::OnFrame() {
  FlightHandler* fh = InstrumentFlight();
  if (!fh) return;
  LevelManager* levels = LevelManager::Instance;
  const bool show = !levels->IsLevelFreeFlight(levels->ActiveLevelID);
  Component* look = Is2D ? static_cast<Component*>(SelfSprite.Get()) : static_cast<Component*>(SelfRenderer.Get());
  if (look && look->Enabled() != show) look->SetEnabled(show);

  const Transform& aircraft = fh->GetTransform();
  const Vector3 d = FlightManager::Instance->CurrentTargetDestination - aircraft.Position();
  const Quaternion l = Quaternion::LookRotation(d.Normalized());
  if (Is2D) {
    // Takes the aircraft's rotation off the target direction and keeps only the yaw: 90 degrees
    // becomes a z angle of -90.
    const Quaternion q = l * Quaternion::Inverse(aircraft.Rotation());
    GetTransform().SetLocalEulerAngles({0, 0, -q.EulerAngles().y});
    return;
  }
  const Vector3 e = aircraft.EulerAngles();
  // Roll is passed as 0, so banking does not tilt the arrow.
  const Quaternion target = l * Quaternion::Inverse(Quaternion::Euler(e.x, e.y, 0));
  // A frame of 0.02 s covers 4% of the remaining turn, so the arrow slows as it closes in.
  GetTransform().SetRotation(Quaternion::Slerp(GetTransform().Rotation(), target, 2 * Time::DeltaTime()));
}

}  // namespace tv
