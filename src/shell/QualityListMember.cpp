#include "shell/QualityListMember.h"

#include <algorithm>

#include "shell/GameManager.h"

namespace tv {

namespace {
std::vector<Ref<GameObject>>* ListOf(GameManager& gm, bool highOnly) {
  return highOnly ? &gm.HighQualityOnly : &gm.MidHighQualityOnly;
}
}  // namespace

void QualityListMember::OnCreate() {
  GameManager* gm = GameManager::Instance;
  if (!gm) return;  // made outside the game (checks, bakes): always shown
  ListOf(*gm, HighOnly)->emplace_back(&GetGameObject());
  const int level = gm->AppliedQualityPreset;
  if (level >= 0) GetGameObject().SetActive(HighOnly ? level == 2 : level >= 1);
}

void QualityListMember::OnDestroy() {
  GameManager* gm = GameManager::Instance;
  if (!gm) return;
  GameObject* self = &GetGameObject();
  // Gone from the list with the object, so a level change later finds no dead entry.
  std::erase_if(*ListOf(*gm, HighOnly), [self](const Ref<GameObject>& r) { return !r || r.Get() == self; });
}

}  // namespace tv
