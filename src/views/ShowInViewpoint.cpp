/*
 * Compares the chase camera's angle with its own each frame, hides the content when no camera
 * exists, and writes only on a change.
 */
#include "views/ShowInViewpoint.h"

#include "views/CameraFollow.h"

namespace tv {

void ShowInViewpoint::OnFrame() {
  GameObject* content = Content.Get();
  if (!content) return;
  const bool show = CameraFollow::Instance && CameraFollow::Instance->CameraAngleID == CameraAngleID;
  if (content->ActiveSelf() != show) content->SetActive(show);
}

}  // namespace tv
