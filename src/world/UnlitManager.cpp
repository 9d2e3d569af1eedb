/*
 * Writes one lighting level to each material in its list and remembers it, starting at 1 on
 * creation; with an empty list it warns and keeps the old level.
 */
#include "world/UnlitManager.h"

#include "platform/core/Log.h"
#include "platform/render/Material.h"

namespace tv {

void UnlitManager::OnCreate() {
  Instance = this;
  SetLightLevels(1);
}

void UnlitManager::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void UnlitManager::SetLightLevels(float Lighting) {
  if (UnlitFakeLightingMats.empty()) {
    Log::Warning("Attempt to set light levels failed because no lighting materials are set!");
    return;
  }
  CurLightLevel = Lighting;
  for (const auto& m : UnlitFakeLightingMats)
    if (m) m->SetFloat("_Lighting", Lighting);
}

}  // namespace tv
