#pragma once

namespace tv {

class Camera;
class Engine;
class Scene;
struct GameContent;

// The world a flight happens in (ground, runways, water) and the chase camera on `mainCamera`.
// The terrain chunk templates ("PRELOAD X0 Y0" ...) the terrain grid instantiates at start-up.
void RegisterTerrainChunks(Engine& engine, const GameContent& content);

void BuildFlightWorld(Scene& scene, const GameContent& content, Camera& mainCamera);

}  // namespace tv
