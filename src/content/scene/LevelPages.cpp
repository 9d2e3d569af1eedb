#include "content/scene/LevelPages.h"

#include <string>

#include "missions/LevelManager.h"
#include "missions/LevelSelectIconDataHandler.h"
#include "missions/LevelSelectionPageHandler.h"
#include "missions/MenuLevelButtonHandler.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"

namespace tv {

void BuildLevelPages(Scene& scene, LevelManager& levels, GameObject& levelSelectScreen) {
  levels.LevelSelectContainer = scene.CreateObject("Level Pages", &levelSelectScreen.GetTransform());
  const int icons = levels.LevelsPerPage;
  levels.LevelSelectPageTemplate = [icons](Scene& s, Transform* parent) {
    GameObject* page = s.CreateObject("Level Page", parent);
    auto* handler = page->AddComponent<LevelSelectionPageHandler>();
    for (int i = 0; i < icons; ++i) {
      GameObject* icon = s.CreateObject("Level Icon " + std::to_string(i + 1), &page->GetTransform());
      icon->AddComponent<LevelSelectIconDataHandler>();
      icon->AddComponent<MenuLevelButtonHandler>();
      handler->LevelIconList.emplace_back(icon);
    }
    return page;
  };
}

}  // namespace tv
