/*
 * Forwards clicks from a Button on the same object to the tutorial manager; without a button or a
 * manager, nothing happens.
 */
#include "tutorial/TutorialTapToContinueListener.h"

#include "platform/widgets/Button.h"
#include "tutorial/TutorialManager.h"

namespace tv {

void TutorialTapToContinueListener::OnCreate() {
  if (Button* b = GetComponent<Button>()) b->OnClick.Add([this] { OnClick(); });
}

void TutorialTapToContinueListener::OnClick() {
  TutorialManager* tm = TutorialManager::Instance;
  if (tm && !tm->IsTutorialsPaused) tm->OnSkipTapped();
}

}  // namespace tv
