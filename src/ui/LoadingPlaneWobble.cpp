/*
 * Eases the object each frame toward a fresh random pose near its starting one. The targets are
 * built from the initial pose, not the current one, so the offsets do not add up to a drift.
 */
#include "ui/LoadingPlaneWobble.h"

#include "platform/core/Random.h"
#include "platform/loop/Time.h"
#include "platform/scene/Transform.h"

namespace tv {

void LoadingPlaneWobble::OnCreate() {
  InitialRotation = GetTransform().LocalRotation();
  InitialPosition = GetTransform().LocalPosition();
}

void LoadingPlaneWobble::OnFrame() {
  Random& r = Random::Shared();
  auto offset = [&] {
    return Vector3(r.Range(-WobbleAmount, WobbleAmount), r.Range(-WobbleAmount, WobbleAmount),
                   r.Range(-WobbleAmount, WobbleAmount));
  };
  const float dt = Time::DeltaTime();
  Transform& t = GetTransform();
  const Quaternion wanted = InitialRotation * Quaternion::Euler(offset());
  // At 60 frames per second this covers about a sixth of the way.
  t.SetLocalRotation(Quaternion::Slerp(t.LocalRotation(), wanted, 10 * dt));
  t.SetLocalPosition(Vector3::Lerp(t.LocalPosition(), InitialPosition + offset(), 5 * dt));
}

}  // namespace tv
