#pragma once

namespace tv {

class Camera;
class Scene;
struct GameContent;

// The world a flight happens in (ground, runways, water) and the chase camera on `mainCamera`.
void BuildFlightWorld(Scene& scene, const GameContent& content, Camera& mainCamera);

}  // namespace tv
