/*
 * Swaps a propeller between blades and disc by toggling two nodes, each frame, from the speed of
 * the PropellerController on its own object; before the first reading it shows blades.
 */
#include "content/aircraft/PropellerLook.h"

#include "flight/PropellerController.h"
#include "platform/scene/GameObject.h"

namespace tv {

void PropellerLook::OnFirstFrame() {
  propeller_ = GetGameObject().GetComponent<PropellerController>();
  Show(0);
}

void PropellerLook::OnFrame() {
  if (PropellerController* p = propeller_.Get()) Show(p->CurSpeed);
}

void PropellerLook::Show(float degreesPerSecond) {
  const bool spinning = degreesPerSecond >= DiscFromSpeed;
  // SetActive is called only when a node's state has to change.
  if (GameObject* disc = Disc.Get(); disc && disc->ActiveSelf() != spinning) disc->SetActive(spinning);
  if (GameObject* blades = Blades.Get(); blades && blades->ActiveSelf() == spinning) blades->SetActive(!spinning);
}

}  // namespace tv
