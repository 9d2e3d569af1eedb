#pragma once
#include "platform/scene/GameObject.h"

namespace tv {

class Label;
class Sprite;
class MenuButtonHandler;

// The options screen's HD map button: offers the download, or the removal once the map is there.
class SetHDMapButtonState : public Component {
 public:
  static inline SetHDMapButtonState* Instance = nullptr;
  Ref<Label> SelfLabel;
  Ref<Sprite> SelfSprite;
  Ref<MenuButtonHandler> SelfButtonHandler;

  void OnCreate() override { Instance = this; }
  void OnDestroy() override {
    if (Instance == this) Instance = nullptr;
  }
  void OnActivate() override { UpdateState(); }
  void UpdateState();
};

}  // namespace tv
