/*
 * Gives its object the rotation of the game camera in flight or of the selection camera while a
 * plane is chosen; other states, or an unset camera, get a fixed rotation instead.
 */
#include "world/SkyboxRotationCopy.h"

#include "missions/LevelManager.h"
#include "platform/render/Camera.h"
#include "platform/scene/Transform.h"

namespace tv {

void SkyboxRotationCopy::OnLateFrame() {
  using States = LevelManager::PlayerLevelStates;
  const States state = LevelManager::Instance ? LevelManager::Instance->ActiveLevelState : States::Menu;
  Camera* source = state == States::Ingame           ? PrimaryGameCamera.Get()
                   : state == States::PlaneSelection ? PlaneSelectCamera.Get()
                                                     : nullptr;
  GetTransform().SetRotation(source ? source->GetTransform().Rotation() : Quaternion::Euler(0, 0, 1));
}

}  // namespace tv
