#pragma once

namespace tv {

class GameObject;
class Scene;
class Transform;

// The mission-side systems the flight talks to (sky and weather, water sprayer, cargo drop,
// minimap, respawn button), added to the managers' object and the head-up display.
void BuildMissionSystems(Scene& scene, GameObject& managers, Transform* hud);

}  // namespace tv
