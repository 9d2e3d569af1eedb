/*
 * Polls each binding once per frame and passes key edges to its button action, skipping inactive
 * ones.
 */
#include "flight/HudKeys.h"

#include "flight/ButtonStateHandler.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "ui/MenuButtonHandler.h"

namespace tv {

void HudKeys::OnFrame() {
  for (Binding& b : Bindings) {
    MenuButtonHandler* act = b.Action.Get();
    TV_ERR_CONTINUE_MSG(!act, "HudKeys on \"" + GetGameObject().Name() + "\": a binding has no Action");
    if (!act->IsActiveAndEnabled()) continue;  // its button is hidden
    const bool down = Input::GetKeyDown(b.Key) || Input::GetKeyDown(b.Pad);
    const bool up = Input::GetKeyUp(b.Key) || Input::GetKeyUp(b.Pad);
    // Press goes before release, so a tap that starts and ends within one frame still arrives in
    // order.
    if (down) act->OnPress(true);
    if (up) act->OnPress(false);
    if (ButtonStateHandler* look = b.Look.Get(); look && (down || up)) look->UpdateButton();
  }
}

}  // namespace tv
