#pragma once
#include "platform/scene/GameObject.h"

namespace tv {

// The feedback panel: a static text with a contact button; may pause the game while it shows.
class FeedbackPopupHandler : public Component {
 public:
  static inline FeedbackPopupHandler* Instance = nullptr;
  Ref<GameObject> MessageContainer;
  bool PauseStateBeforeMessage = false;
  bool WantedPauseStateChange = false;

  void OnCreate() override { Instance = this; }
  void OnDestroy() override {
    if (Instance == this) Instance = nullptr;
  }
  void ShowFeedbackPopup(bool PauseUntilDismiss);
  void Close();
  bool IsShowing() const { return MessageContainer && MessageContainer->ActiveSelf(); }
};

}  // namespace tv
