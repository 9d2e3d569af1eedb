#pragma once
#include <vector>

#include "platform/input/KeyCode.h"
#include "platform/scene/GameObject.h"

namespace tv {

class ButtonStateHandler;
class MenuButtonHandler;

// Keyboard and game pad shortcuts for the cockpit buttons (the pad's B and Back buttons are the
// Back key); each presses and releases its button's action as a touch would, so held specials
// work from them too, and refreshes the button's look.
class HudKeys : public Component {
 public:
  struct Binding {
    KeyCode Key = KeyCode::None, Pad = KeyCode::None;  // a keyboard key and a game pad button
    Ref<MenuButtonHandler> Action;
    Ref<ButtonStateHandler> Look;
  };
  std::vector<Binding> Bindings;

 protected:
  void OnFrame() override;
};

}  // namespace tv
