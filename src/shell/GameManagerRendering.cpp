#include "shell/GameManager.h"

namespace tv {

// The renderer's side of the game manager: the quality preset and the aircraft render layer.
void GameManager::ApplyQualityPreset(int index) { AppliedQualityPreset = index; }

void GameManager::SetPrimaryRenderPlane(bool DoAction) { PlanesOnPrimaryCamera = DoAction; }

}  // namespace tv
