#pragma once
#include <string>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

namespace tv {

class Label;

// The in-flight message log: up to four coloured lines, newest first, that fade out over about
// 13 s of real time.
class MessageLogManager : public Component {
 public:
  enum class MessageType { Normal = 0, Warning = 1, Critical = 2, Success = 3 };
  struct MessageLogData {
    std::string Message;
    float Alpha = 1;
    std::string HexColor;
    MessageLogData(std::string InMessage, float InAlpha, std::string InHexColor)
        : Message(std::move(InMessage)), Alpha(InAlpha), HexColor(std::move(InHexColor)) {}
  };

  static inline MessageLogManager* Instance = nullptr;
  std::vector<MessageLogData> Messages;
  Ref<Label> MessageLogLabel;
  float TimeSinceLastAlphaUpdate = 0;
  // What the label shows (also without a label).
  std::string LabelText;

  void OnCreate() override { Instance = this; }
  void OnDestroy() override {
    if (Instance == this) Instance = nullptr;
  }
  void OnFrame() override;

  void AddMessage(const std::string& Message, MessageType Type, bool AllowDuplicates);
  // For game code that may run without a log in the scene (tests of one subsystem): the line goes
  // to the platform log instead.
  static void Post(const std::string& Message, MessageType Type, bool AllowDuplicates);
  static const char* ColorOf(MessageType type);
};

}  // namespace tv
