#pragma once
#include "platform/widgets/Widget.h"

namespace tv {

class GameObject;
class Scene;

// The countdown of timed missions at `place` on the head-up display, with its manager on the
// display itself (hidden with it).
void BuildHudTimer(Scene& scene, GameObject& hud, const AnchorDef& place);

}  // namespace tv
