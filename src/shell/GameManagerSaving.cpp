/*
 * Fills the saving-off notice with the save file and the reason, then shows it in the message
 * popup.
 */
#include <string>

#include "platform/core/Log.h"
#include "platform/storage/Preferences.h"
#include "shell/GameManager.h"
#include "ui/MessagePopupHandler.h"

namespace tv {

namespace {
// The search resumes behind the inserted text, so a replacement that contains the placeholder is
// not expanded again.
void ReplaceAll(std::string& text, std::string_view from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}
}  // namespace

void GameManager::ShowSavingOffNotice() {
  const std::optional<SavingOff>& off = Preferences::CurrentSavingOff();
  if (!off) return;
  MessagePopupHandler* popup = MessagePopupHandler::Instance;
  TV_ERR_FAIL_COND_MSG(!popup, "GameManager: no MessagePopupHandler for the saving-off notice");
  // A copy, so the placeholders stay in SavingOffNotice.
  std::string body = SavingOffNotice.Body;
  ReplaceAll(body, "{file}", off->File.string());
  ReplaceAll(body, "{reason}", off->Reason);
  popup->SetValues(SavingOffNotice.Title, body, SavingOffNotice.Continue, false);
}

}  // namespace tv
