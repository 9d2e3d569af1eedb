/*
 * Polls both keys each frame and clicks the action once if either went down, even when both did;
 * without an action it reports an error.
 */
#include "ui/ClickKey.h"

#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "ui/MenuButtonHandler.h"

namespace tv {

void ClickKey::Set(KeyCode key, KeyCode pad, MenuButtonHandler* action) {
  key_ = key;
  pad_ = pad;
  action_ = action;
}

void ClickKey::OnFrame() {
  if (!Input::GetKeyDown(key_) && !Input::GetKeyDown(pad_)) return;
  MenuButtonHandler* action = action_.Get();
  TV_ERR_FAIL_COND_MSG(!action, "ClickKey on \"" + GetGameObject().Name() + "\": no action to click");
  action->OnClick();
}

}  // namespace tv
