#include "platform/render/Camera.h"
#include "platform/render/QualitySettings.h"
#include "platform/scene/Layers.h"
#include "shell/GameManager.h"

namespace tv {

// The renderer's side of the game manager: the quality preset and the aircraft render layer.
void GameManager::ApplyQualityPreset(int index) {
  QualitySettings::SetQualityLevel(index);
  AppliedQualityPreset = QualitySettings::GetQualityLevel();
}

void GameManager::SetPrimaryRenderPlane(bool DoAction) {
  PlanesOnPrimaryCamera = DoAction;
  uint32_t planes = Layers::Mask(Layers::NameToLayer("Planes"));
  if (Camera* primary = PrimaryCamera.Get())
    primary->CullingMask = DoAction ? (primary->CullingMask | planes) : (primary->CullingMask & ~planes);
  if (Camera* plane = PlaneCamera.Get())
    plane->CullingMask = DoAction ? (plane->CullingMask & ~planes) : (plane->CullingMask | planes);
}

}  // namespace tv
