#include "roster/PlaneUnlockedPopupManager.h"

#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Sprite.h"
#include "roster/PlaneManager.h"
#include "ui/SoundManager.h"

namespace tv {

void PlaneUnlockedPopupManager::SetValues(int PlaneID) {
  const PlaneInternalData* plane = PlaneManager::Instance ? PlaneManager::Instance->GetPlaneData(PlaneID) : nullptr;
  if (!plane) {
    Log::Warning("Unlock popup asked for aircraft " + std::to_string(PlaneID) + ", which is not in the roster");
    return;
  }
  ShownPlaneID = PlaneID;
  if (Container) Container->SetActive(true);
  if (SoundManager::Instance)
    SoundManager::Instance->PlaySound(SoundManager::SoundList::MenuPlaneUnlocked, 1, 1, false);
  if (NewPlaneLabel) NewPlaneLabel->SetText("你现在拥有 [c]" + plane->PlaneName + "![/c]");
  if (PlaneIcon) PlaneIcon->SetSpriteName(plane->IconSpriteName);
}

void PlaneUnlockedPopupManager::Hide() {
  if (Container) Container->SetActive(false);
}

}  // namespace tv
