/*
 * Copies the target's world rotation, and its position unless RotationOnly is set, in the
 * late-frame hook; without a target the pose stays.
 */
#include "views/CameraCopyTransform.h"

#include "platform/scene/Transform.h"

namespace tv {

void CameraCopyTransform::OnLateFrame() {
  const GameObject* target = Target.Get();
  if (!target) return;
  const Transform& from = target->GetTransform();
  if (RotationOnly)
    GetTransform().SetRotation(from.Rotation());
  else
    GetTransform().SetPositionAndRotation(from.Position(), from.Rotation());
}

}  // namespace tv
