#pragma once
#include "platform/scene/Component.h"

namespace tv {

// Marks a control made of several touch areas that overlap by design (the throttle's levers and
// its middle handle): the layout checks count it as one control, its own rectangle.
class HudControlGroup : public Component {};

}  // namespace tv
