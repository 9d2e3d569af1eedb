/*
 * Keeps a short list of fading coloured messages and renders it as one marked-up label text. Post
 * hands a line to the live instance or, when there is none, to the platform log; AddMessage
 * appends it fully opaque. OnFrame ages the list in steps and rebuilds the text, but only in the
 * Ingame state, so elsewhere the messages neither fade nor change on the label.
 */
#include "ui/MessageLogManager.h"

#include <algorithm>
#include <cstdio>

#include "missions/LevelManager.h"
#include "platform/core/Log.h"
#include "platform/core/Mathf.h"
#include "platform/loop/Time.h"
#include "platform/widgets/Label.h"

namespace tv {

const char* MessageLogManager::ColorOf(MessageType type) {
  switch (type) {
    case MessageType::Normal: return "FFFFFF";
    case MessageType::Warning: return "FFEB04";
    case MessageType::Critical: return "FF0000";
    case MessageType::Success: return "00FF00";
  }
  return "FFFFFF";
}

void MessageLogManager::AddMessage(const std::string& Message, MessageType Type, bool AllowDuplicates) {
  // A repeat is dropped without refreshing the older line, which goes on fading from where it is.
  if (!AllowDuplicates)
    for (auto& m : Messages)
      if (m.Message == Message) return;
  if (Messages.size() > 3) Messages.erase(Messages.begin());
  Messages.emplace_back(Message, 1.0f, ColorOf(Type));
}

void MessageLogManager::Post(const std::string& Message, MessageType Type, bool AllowDuplicates) {
  if (Instance) {
    Instance->AddMessage(Message, Type, AllowDuplicates);
    return;
  }
  if (Type == MessageType::Normal || Type == MessageType::Success)
    Log::Info(Message);
  else
    Log::Warning(Message);
}

void MessageLogManager::OnFrame() {
  LevelManager* lm = LevelManager::Instance;
  TV_ERR_FAIL_COND_MSG(!lm, "MessageLogManager: no LevelManager");
  if (lm->ActiveLevelState != LevelManager::PlayerLevelStates::Ingame) return;
  TimeSinceLastAlphaUpdate += Time::UnscaledDeltaTime();
  if (TimeSinceLastAlphaUpdate < 0.25f) return;
  std::string text;
  // Walking backwards gives newest first and means an erase shifts only entries already visited.
  for (int i = static_cast<int>(Messages.size()) - 1; i >= 0; --i) {
    MessageLogData& m = Messages[static_cast<size_t>(i)];
    m.Alpha = std::max(0.0f, m.Alpha - 0.075f * TimeSinceLastAlphaUpdate);
    if (m.Alpha <= 0) {
      Messages.erase(Messages.begin() + i);
      continue;
    }
    char aa[3];
    // The clamp keeps this at two hex digits, all the buffer can hold: alpha 0.2 gives 51, written
    // 33.
    std::snprintf(aa, sizeof aa, "%02X", Mathf::Clamp(Mathf::RoundToInt(m.Alpha * 255.0f), 0, 255));
    if (!text.empty()) text += "\n";
    text += "[" + m.HexColor + aa + "]" + m.Message + "[-]";
  }
  LabelText = text;
  if (Label* l = MessageLogLabel.Get()) l->SetText(text);
  TimeSinceLastAlphaUpdate = 0;
}

}  // namespace tv
