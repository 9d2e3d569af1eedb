/*
 * Calls Run on activation; an empty one is reported, since calling it would throw.
 */
#include "ui/OnShown.h"

#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"

namespace tv {

void OnShown::OnActivate() {
  TV_ERR_FAIL_COND_MSG(!Run, "OnShown on \"" + GetGameObject().Name() + "\": no Run function");
  Run();
}

}  // namespace tv
