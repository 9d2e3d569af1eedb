#pragma once

namespace tv {

class Transform;
struct GameSceneContext;

// The "Ingame" screen, the head-up display: the message log, the stick (under the joystick
// holder it creates, which the game manager shows in the joystick control modes), the throttle
// levers, the cockpit buttons, the status panels, the water lever and the mission systems' parts.
void BuildIngameScreen(GameSceneContext& ctx, Transform& hud);

}  // namespace tv
