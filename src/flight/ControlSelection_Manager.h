#pragma once
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

namespace tv {

class Label;

// The panel that offers the choice of controls (joystick or tilt).
class ControlSelection_Manager : public Component {
 public:
  static inline ControlSelection_Manager* Instance = nullptr;
  Ref<GameObject> ControlBackground;
  Ref<GameObject> ControlSelection;
  Ref<Label> SelectionLabel;

  void ShowCSM(bool DoShow);
  // TypeOfShow: 0 first choice, 1 a change, 2 after many crashes.
  void ShowControlSelection(bool DoShow, int TypeOfShow);

  void OnCreate() override { Instance = this; }
  void OnDestroy() override {
    if (Instance == this) Instance = nullptr;
  }
};

}  // namespace tv
