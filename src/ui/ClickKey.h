#pragma once
#include "platform/input/KeyCode.h"
#include "platform/scene/GameObject.h"

namespace tv {

class MenuButtonHandler;

// A keyboard key and a game pad button that click a button's action, as a tap would.
class ClickKey : public Component {
 public:
  void Set(KeyCode key, KeyCode pad, MenuButtonHandler* action);

 protected:
  void OnFrame() override;

 private:
  KeyCode key_ = KeyCode::None, pad_ = KeyCode::None;
  Ref<MenuButtonHandler> action_;
};

}  // namespace tv
