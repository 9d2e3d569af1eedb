#pragma once

namespace tv {

class Scene;
class Transform;

// The in-flight controls on the head-up display: the stick (under `joystick`, the object the game
// manager shows in the joystick control modes), the throttle levers, the cockpit buttons and
// the water lever.
void BuildFlightHud(Scene& scene, Transform* hud, Transform* uiRoot, Transform* joystick);

}  // namespace tv
