#pragma once
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

namespace tv {

// Owns the head-up display's respawn button, which a crash shows and a new flight hides.
class RespawnButtonManager : public Component {
 public:
  static inline RespawnButtonManager* Instance = nullptr;
  Ref<GameObject> RespawnButton;

  void SetRespawnButtonActive(bool IsActive) {
    if (GameObject* b = RespawnButton.Get()) b->SetActive(IsActive);
  }

  void OnCreate() override { Instance = this; }
  void OnDestroy() override {
    if (Instance == this) Instance = nullptr;
  }
};

}  // namespace tv
