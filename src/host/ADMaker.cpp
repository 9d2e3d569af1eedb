/*
 * Ties one advert request to one of three moments: each hook compares ShowTime with its own point
 * and does nothing on a mismatch.
 */
#include "host/ADMaker.h"

#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/widgets/Button.h"

namespace tv {

void ADMaker::OnCreate() {
  if (ShowTime != ADShowPoint::OnClick) return;
  Button* button = GetGameObject().GetComponent<Button>();
  TV_ERR_FAIL_COND_MSG(!button, "ADMaker on " + GetGameObject().Name() + ": shows on click but has no Button");
  // AD is read at the click, not here, so a later change to it takes effect.
  button->OnClick.Add([this] { ADManager::ShowAD(AD); });
}

void ADMaker::OnActivate() {
  if (ShowTime == ADShowPoint::OnEnable) ADManager::ShowAD(AD);
}

void ADMaker::OnFirstFrame() {
  if (ShowTime == ADShowPoint::OnStart) ADManager::ShowAD(AD);
}

}  // namespace tv
