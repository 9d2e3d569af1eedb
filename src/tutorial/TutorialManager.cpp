#include "tutorial/TutorialManager.h"

namespace tv {

void TutorialManager::OnChangeControls() {
  if (ResetActiveIfControlsChanged) ++ControlChangeResets;
}

}  // namespace tv
