#pragma once
#include "ui/MenuScreenManager.h"

namespace tv {

class GameObject;
class Scene;
class Transform;
struct GameContent;

// What the sections of the game scene hand each other while it is built. A section fills the
// fields it creates; later sections read them (the order is BuildGameScene's).
struct GameSceneContext {
  Scene& TheScene;
  const GameContent& Content;
  GameObject* Managers = nullptr;  // the object every manager sits on
  GameObject* Map = nullptr;       // the terrain container
  Transform* UiRoot = nullptr;
  MenuScreenManager* Screens = nullptr;
  GameObject* Joystick = nullptr;  // the stick's holder, shown in the joystick control modes
  // The head-up display's frame (the whole screen; anchor to it) and the row over the cockpit
  // status strip where gauges and dials of other parts hang (anchor to it).
  GameObject* HudFrame = nullptr;
  GameObject* HudGauges = nullptr;

  // The object of an open-able screen (null for the unused slot).
  Transform* Screen(MenuScreenManager::ScreenNames s) const;
};

}  // namespace tv
