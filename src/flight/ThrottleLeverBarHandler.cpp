/*
 * Stretches a lever's bar between mid-travel and the handle and scales the handle, both from the
 * one lever position the caller passes in.
 */
#include "flight/ThrottleLeverBarHandler.h"

#include <cmath>

#include "platform/core/Mathf.h"
#include "platform/scene/Transform.h"
#include "platform/widgets/Widget.h"

namespace tv {

void ThrottleLeverBarHandler::OnCreate() {
  if (!SelfLeverBar) SelfLeverBar = GetGameObject().GetComponent<Widget>();
}

// A quarter of the way up gives 1 + 0.5 * (0.5 - 0.25) = 1.125.
float ThrottleLeverBarHandler::HandleScale(float position) { return 1 + 0.5f * (0.5f - std::fabs(position - 0.5f)); }

void ThrottleLeverBarHandler::UpdateLeverAnchors(float position) {
  position = std::isfinite(position) ? Mathf::Clamp01(position) : 0.0f;
  if (Widget* bar = SelfLeverBar.Get()) {
    // The scene chooses what the bar is anchored to; without a target it follows its parent.
    GameObject* target = bar->BottomAnchor.Target.Get();
    if (!target) target = bar->TopAnchor.Target.Get();
    if (!target && bar->GetTransform().Parent()) target = &bar->GetTransform().Parent()->GetGameObject();
    // The end at the handle moves while the other stays at the middle: 0.2 spans 0.2 to 0.5 and
    // 0.8 spans 0.5 to 0.8, drawn in by 5 at the handle.
    if (position < 0.5f) {
      bar->BottomAnchor.Set(target, position, 5);
      bar->TopAnchor.Set(target, 0.5f, 0);
    } else {
      bar->TopAnchor.Set(target, position, -5);
      bar->BottomAnchor.Set(target, 0.5f, 0);
    }
    bar->UpdateAnchors();
  }
  if (Widget* handle = ThrottleBar.Get()) {
    float s = HandleScale(position);
    handle->GetTransform().SetLocalScale({s, s, 1});
  }
}

}  // namespace tv
