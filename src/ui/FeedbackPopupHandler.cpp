/*
 * Shows and hides the panel, pausing the game on request. Close toggles the pause only if one was
 * requested and the state differs from before, so a game that was already paused stays paused.
 */
#include "ui/FeedbackPopupHandler.h"

#include "shell/GameManager.h"

namespace tv {

void FeedbackPopupHandler::ShowFeedbackPopup(bool PauseUntilDismiss) {
  if (MessageContainer) MessageContainer->SetActive(true);
  WantedPauseStateChange = PauseUntilDismiss;
  GameManager* gm = GameManager::Instance;
  if (!PauseUntilDismiss || !gm) return;
  PauseStateBeforeMessage = gm->IsPaused;
  if (!gm->IsPaused) gm->TogglePause();
}

void FeedbackPopupHandler::Close() {
  if (MessageContainer) MessageContainer->SetActive(false);
  GameManager* gm = GameManager::Instance;
  if (WantedPauseStateChange && gm && gm->IsPaused != PauseStateBeforeMessage) gm->TogglePause();
}

}  // namespace tv
