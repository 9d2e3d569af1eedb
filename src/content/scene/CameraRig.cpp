#include "content/scene/CameraRig.h"

#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/scene/Scene.h"
#include "views/BrokenCameraHandler.h"
#include "views/CameraCopyTransform.h"
#include "views/CameraFollow.h"

namespace tv {

void BuildCameraRig(Scene& /*scene*/, Camera& chase, Camera& planes) {
  GameObject& rig = chase.GetGameObject();
  rig.SetTag("MainCamera");
  // No collider: the body only carries the camera through the physics step, smoothed between
  // steps like the aircraft it chases.
  auto* body = rig.AddComponent<Rigidbody>();
  body->SetIsKinematic(true);
  body->SetUseGravity(false);
  body->SetInterpolation(Rigidbody::Interpolations::Interpolate);
  rig.AddComponent<CameraFollow>();
  auto* copy = planes.GetGameObject().AddComponent<CameraCopyTransform>();
  copy->Target = &rig;
  planes.GetGameObject().AddComponent<BrokenCameraHandler>();
}

}  // namespace tv
