#include "ui/MessagePopupHandler.h"

#include "platform/core/Format.h"
#include "platform/widgets/Label.h"
#include "shell/GameManager.h"

namespace tv {

void MessagePopupHandler::SetValues(const std::string& Title, const std::string& Message,
                                    const std::string& ContinueMessage, bool PauseUntilDismiss) {
  const bool replacingPause = IsShowing() && DidLastPopPause;
  if (MessageContainer) MessageContainer->SetActive(true);
  TitleText = Format::ToLower(Title);
  BodyText = Format::ToLower(Message);
  ContinueText = ContinueMessage.empty() ? std::string() : Format::ToLower(ContinueMessage);
  if (ContinueLine) ContinueLine->SetActive(!ContinueMessage.empty());
  if (Label* l = MessageTitleLabel.Get()) l->SetText(TitleText);
  if (Label* l = MessageBodyLabel.Get()) l->SetText(BodyText);
  if (Label* l = ContinueMessageLabel.Get()) l->SetText(ContinueText);
  if (replacingPause) {
    // The popup this one replaces paused the game: its caller's pause state is still the one
    // to restore, whether or not this popup pauses too.
    if (PauseUntilDismiss && GameManager::Instance) GameManager::Instance->TogglePause(true);
    return;
  }
  DidLastPopPause = PauseUntilDismiss;
  if (PauseUntilDismiss && GameManager::Instance) {
    PauseStateBeforeMessage = GameManager::Instance->IsPaused;
    GameManager::Instance->TogglePause(true);
  }
}

void MessagePopupHandler::Close() {
  if (MessageContainer) MessageContainer->SetActive(false);
  if (!DidLastPopPause) return;
  // Restored once: a second close (Back, then the button) leaves the pause alone.
  DidLastPopPause = false;
  if (GameManager::Instance) GameManager::Instance->TogglePause(PauseStateBeforeMessage);
}

}  // namespace tv
