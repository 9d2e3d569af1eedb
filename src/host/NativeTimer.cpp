/*
 * Repeats the advert request by having Show schedule itself again, with a static flag that makes
 * any further timer destroy its own object.
 */
#include "host/NativeTimer.h"

#include "host/ADManager.h"

namespace tv {

void NativeTimer::OnFirstFrame() {
  if (existTimer) {
    GetScene().Destroy(&GetGameObject());
    return;
  }
  existTimer = true;
  owner_ = true;
  GetGameObject().SetPersistent(true);
  Invoke([this] { Show(); }, interval);
}

void NativeTimer::OnDestroy() {
  // A rejected duplicate never becomes owner, so its destruction leaves the running timer's flag
  // set.
  if (owner_) existTimer = false;
}

void NativeTimer::Show() {
  ADManager::ShowAD(ADManager::ADName::AutoAD);
  if (PanelTemplate) {
    if (GameObject* panel = panelShowing.Get())
      panel->SetActive(true);
    else
      panelShowing = GetScene().Instantiate(PanelTemplate);
  }
  Invoke([this] { Show(); }, interval);
}

}  // namespace tv
