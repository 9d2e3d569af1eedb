#include "content/scene/FlightWorld.h"

#include "platform/render/Camera.h"
#include "platform/scene/Scene.h"
#include "views/CameraFollow.h"

namespace tv {

void BuildFlightWorld(Scene&, const GameContent&, Camera& mainCamera) {
  auto* follow = mainCamera.GetGameObject().AddComponent<CameraFollow>();
  follow->MainCamera = &mainCamera;
}

}  // namespace tv
