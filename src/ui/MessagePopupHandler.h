#pragma once
#include <string>

#include "platform/scene/GameObject.h"

namespace tv {

class Label;

// The message popup: title, body and an optional continue line, shown lower-cased; may pause
// the game until dismissed. A new popup replaces the one showing.
class MessagePopupHandler : public Component {
 public:
  static inline MessagePopupHandler* Instance = nullptr;
  Ref<Label> MessageTitleLabel, MessageBodyLabel, ContinueMessageLabel;
  Ref<GameObject> MessageContainer;
  Ref<GameObject> ContinueLine;  // the continue label's parent
  bool PauseStateBeforeMessage = false;
  bool DidLastPopPause = false;
  // What the labels show.
  std::string TitleText, BodyText, ContinueText;

  void OnCreate() override { Instance = this; }
  void OnDestroy() override {
    if (Instance == this) Instance = nullptr;
  }
  void SetValues(const std::string& Title, const std::string& Message, const std::string& ContinueMessage,
                 bool PauseUntilDismiss);
  void Close();
  bool IsShowing() const { return MessageContainer && MessageContainer->ActiveSelf(); }
};

}  // namespace tv
