/*
 * Moves its object to a chosen dock point on request; the first instance created becomes the
 * shared one.
 */
#include "views/DockToCameraPoint.h"

#include "platform/core/Log.h"
#include "platform/scene/Transform.h"

namespace tv {

void DockToCameraPoint::OnCreate() {
  if (!Instance) Instance = this;
}

void DockToCameraPoint::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void DockToCameraPoint::SwitchToDockPoint(int DockID) {
  const GameObject* point =
      DockID >= 0 && DockID < static_cast<int>(CameraDockPoints.size()) ? CameraDockPoints[DockID].Get() : nullptr;
  if (!point) {
    Log::Error("Dock ID not found! Could not dock camera to dock point!");
    return;
  }
  // Reached only for a valid point, so a failed request keeps the old number too. DockID 0 is
  // stored as 1.
  curActiveCam_ = DockID + 1;
  GetTransform().SetLocalPosition(point->GetTransform().LocalPosition());
  GetTransform().SetLocalRotation(point->GetTransform().LocalRotation());
}

}  // namespace tv
