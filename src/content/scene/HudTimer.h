#pragma once

namespace tv {

class GameObject;
class Scene;

// The countdown of timed missions, top right of the head-up display, with its manager on the
// display itself (hidden with it).
void BuildHudTimer(Scene& scene, GameObject& hud);

}  // namespace tv
