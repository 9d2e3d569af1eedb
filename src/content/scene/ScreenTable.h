#pragma once
#include <span>

#include "content/scene/SceneContext.h"
#include "ui/MenuScreenManager.h"

namespace tv {

// One screen of the screen stack: its object under the UI root (hidden until opened) and the
// recipe of what is on it. A screen whose content is not built yet has no recipe.
struct ScreenDef {
  MenuScreenManager::ScreenNames screen = MenuScreenManager::ScreenNames::Unknown;
  const char* object = "";
  void (*build)(GameSceneContext& ctx, Transform& screen) = nullptr;
};

// Every screen, keyed by its ScreenNames member, in the enumeration's order (checked at compile
// time to cover it, each member once).
std::span<const ScreenDef> ScreenTable();

// Creates every screen's object in MenuScreenManager::ScreenObjects at its member's index.
void CreateScreenObjects(GameSceneContext& ctx);
// Runs the screens' recipes in the order of the enumeration.
void BuildScreens(GameSceneContext& ctx);

}  // namespace tv
