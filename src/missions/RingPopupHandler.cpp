/*
 * Shows the collected ring total as a bar with checkpoints and can hold the game paused while the
 * popup is open. ShowRingPopup refreshes the figures before making the box visible, and Close
 * restores the pause state found earlier, but only if the popup had asked for the pause.
 */
#include "missions/RingPopupHandler.h"

#include <algorithm>

#include "persistence/SaveDataManager.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Sprite.h"
#include "platform/widgets/Widget.h"
#include "shell/GameManager.h"

namespace tv {

void RingPopupHandler::ShowRingPopup(bool pauseUntilDismiss) {
  UpdateRingStats();
  if (GameObject* box = MessageContainer.Get()) box->SetActive(true);
  WantedPauseStateChange = pauseUntilDismiss;
  if (!pauseUntilDismiss) return;
  GameManager* gm = GameManager::Instance;
  // Must be read before TogglePause, or Close would bring back a paused game.
  PauseStateBeforeMessage = gm && gm->IsPaused;
  if (gm) gm->TogglePause(true);
}

void RingPopupHandler::Close() {
  if (GameObject* box = MessageContainer.Get()) box->SetActive(false);
  if (!WantedPauseStateChange) return;
  // Cleared so that a second Close leaves the pause state alone.
  WantedPauseStateChange = false;
  if (GameManager* gm = GameManager::Instance) gm->TogglePause(PauseStateBeforeMessage);
}

void RingPopupHandler::UpdateRingStats() {
  const int total = SaveDataManager::Instance ? SaveDataManager::Instance->PlayerAnalytics.TotalRingsCollected : 0;
  // Whole division counts full groups of 25: a total of 60 earns 2 checkpoints, fills the bar to
  // 0.6 and makes the third label read "60 / 75".
  const int earned = total / 25;
  if (Widget* bar = ProgressBarInner.Get()) {
    bar->RightAnchor.Relative = static_cast<float>(total) / 100.0f;
    bar->UpdateAnchors();
  }
  // Gives null for an index past the end, so a list shorter than Checkpoints just leaves those
  // widgets out.
  auto at = [](auto& list, int i) {
    return static_cast<size_t>(i) < list.size() ? list[static_cast<size_t>(i)].Get() : nullptr;
  };
  for (int i = 0; i < Checkpoints; ++i) {
    const int threshold = 25 * (i + 1);
    const bool done = i < earned;
    if (Label* l = at(TotalRingLabels, i))
      l->SetText(std::to_string(std::min(std::max(total, 0), threshold)) + " / " + std::to_string(threshold));
    if (Sprite* outer = at(ProgressBarCheckpointOuter, i))
      outer->SetColor(done ? ProgressBarGreenColor : ProgressBarRedColor);
    if (Sprite* inner = at(ProgressBarCheckpointInner, i))
      inner->SetSpriteName(done ? ProgressBarTickSpriteName : ProgressBarCrossSpriteName);
    if (Sprite* tick = at(Checkmarks, i)) tick->SetEnabled(done);
    if (Label* l = at(EarnedLabels, i)) l->SetText(done ? "Earned!" : "Not yet earned");
  }
}

}  // namespace tv
