#pragma once
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"

namespace tv {

class GameObject;
class Label;
class Sprite;

// The popup that announces an aircraft the player has just obtained.
class PlaneUnlockedPopupManager : public Component {
 public:
  static inline PlaneUnlockedPopupManager* Instance = nullptr;
  Ref<Label> NewPlaneLabel;
  Ref<Sprite> PlaneIcon;
  Ref<GameObject> Container;
  int ShownPlaneID = -1;

  void OnCreate() override { Instance = this; }
  void OnDestroy() override {
    if (Instance == this) Instance = nullptr;
  }
  void SetValues(int PlaneID);
  // Fly the new aircraft's training now.
  void ButtonClicked();
  // Skip its training: the aircraft counts as trained.
  void SkipClicked();
  void Hide();
  bool IsShowing() const { return Container && Container->ActiveSelf(); }
};

}  // namespace tv
