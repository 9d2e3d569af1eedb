#pragma once
#include "flight/ThrottleStateHandler.h"
#include "platform/widgets/PointerEvent.h"

namespace tv {

// Sits on a throttle lever's drag area and tells the throttle handler when a drag on it ends,
// so the lever can snap to its partner.
class NotifyThrottleRelease : public Component, public PointerHandler {
 public:
  ThrottleStateHandler::ThrottleType ThrottleType = ThrottleStateHandler::ThrottleType::Middle;

  void OnPointerDragEnd(const PointerInfo&) override {
    if (ThrottleStateHandler::Instance) ThrottleStateHandler::Instance->OnRelease(ThrottleType);
  }
};

}  // namespace tv
