#include "ui/MessagePopupHandler.h"

#include "platform/core/Format.h"
#include "platform/widgets/Label.h"
#include "shell/GameManager.h"

namespace tv {

void MessagePopupHandler::SetValues(const std::string& Title, const std::string& Message,
                                    const std::string& ContinueMessage, bool PauseUntilDismiss) {
  if (MessageContainer) MessageContainer->SetActive(true);
  TitleText = Format::ToLower(Title);
  BodyText = Format::ToLower(Message);
  ContinueText = ContinueMessage.empty() ? std::string() : Format::ToLower(ContinueMessage);
  if (ContinueLine) ContinueLine->SetActive(!ContinueMessage.empty());
  if (Label* l = MessageTitleLabel.Get()) l->SetText(TitleText);
  if (Label* l = MessageBodyLabel.Get()) l->SetText(BodyText);
  if (Label* l = ContinueMessageLabel.Get()) l->SetText(ContinueText);
  DidLastPopPause = PauseUntilDismiss;
  if (PauseUntilDismiss && GameManager::Instance) {
    PauseStateBeforeMessage = GameManager::Instance->IsPaused;
    GameManager::Instance->TogglePause(true);
  }
}

void MessagePopupHandler::Close() {
  if (MessageContainer) MessageContainer->SetActive(false);
  if (DidLastPopPause && GameManager::Instance) GameManager::Instance->TogglePause(PauseStateBeforeMessage);
}

}  // namespace tv
