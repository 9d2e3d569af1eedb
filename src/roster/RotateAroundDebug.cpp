/*
 * Moves the preview camera toward a point on a circle around the pivot and turns it to face the
 * pivot. MoveAngleDelta shifts the angle and starts a countdown; OnFrame turns the orbit by itself
 * only after that has run out.
 */
#include "roster/RotateAroundDebug.h"

#include <cmath>

#include "platform/loop/Time.h"
#include "platform/scene/Transform.h"
#include "roster/PlaneManager.h"

namespace tv {

void RotateAroundDebug::MoveAngleDelta(float Delta) {
  Angle += Delta;
  ManualControlTimer = WaitTimeForAutoControl;
}

// Angle 0 lies on the pivot's right. A zoom of 23.3 gives a point 23.3 out and 10 up.
Vector3 RotateAroundDebug::OrbitPoint(const Transform& pivot, float angle, float zoom) {
  return pivot.Position() + pivot.Right() * (std::cos(angle) * zoom) + pivot.Forward() * (std::sin(angle) * zoom) +
         Vector3::Up() * (zoom / 2.33f);
}

void RotateAroundDebug::OnFrame() {
  const PlaneManager* planes = PlaneManager::Instance;
  GameObject* pivot = RotateAround.Get();
  if (!planes || !pivot || planes->SelectedPlaneID < 0) return;
  // A selection the roster does not have (a stale ID) keeps the camera where it is.
  const PlaneInternalData* plane = planes->GetPlaneData(planes->SelectedPlaneID);
  if (!plane) return;
  const float dt = Time::DeltaTime();
  // In radians: 0.1 per second is one full circle in about 63 seconds.
  if (ManualControlTimer <= 0)
    Angle += 0.1f * dt;
  else
    ManualControlTimer -= dt;
  Transform& t = GetTransform();
  const Vector3 target = OrbitPoint(pivot->GetTransform(), Angle, plane->ZoomDistance);
  t.SetPosition(Vector3::Lerp(t.Position(), target, LerpSpeed * dt));
  t.LookAt(pivot->GetTransform());
}

}  // namespace tv
