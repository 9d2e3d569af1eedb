/*
 * Shows or hides the control choice and its background, and words the prompt for the reason it was
 * opened.
 */
#include "flight/ControlSelection_Manager.h"

#include "flight/FlightManager.h"
#include "platform/core/Log.h"
#include "platform/widgets/Label.h"

namespace tv {

void ControlSelection_Manager::ShowCSM(bool show) {
  if (GameObject* bg = ControlBackground.Get()) bg->SetActive(show);
}

void ControlSelection_Manager::ShowControlSelection(bool show, int type) {
  // The background comes on even when the panel is being hidden; ShowCSM(false) is what turns it
  // off.
  if (GameObject* bg = ControlBackground.Get()) bg->SetActive(true);
  if (GameObject* panel = ControlSelection.Get()) panel->SetActive(show);
  // Showing and hiding both restart the count of chained crashes.
  if (FlightManager::Instance) FlightManager::Instance->TotalChainedCrashes = 0;
  if (!show) return;
  Label* label = SelectionLabel.Get();
  TV_ERR_FAIL_COND_MSG(!label, "ControlSelection_Manager: no SelectionLabel");
  switch (type) {
    case 0: label->SetText("Select your controls!"); break;
    case 1: label->SetText("Reselect your controls!"); break;
    case 2: label->SetText("You've been crashing a lot!\nWould you like to try switching controls?"); break;
    default: break;
  }
}

}  // namespace tv
