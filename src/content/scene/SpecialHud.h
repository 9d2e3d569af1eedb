#pragma once

namespace tv {

class GameObject;
class Scene;
class Transform;

// The special missions' pieces of the head-up display: the water gauge of the water bombers
// and the cargo read-out of the freighter (each shown only while its aircraft is flown), the
// ring hunt's progress popup and the lessons' boxes and markers.
void BuildSpecialHud(Scene& scene, GameObject& managers, Transform& hud);

}  // namespace tv
