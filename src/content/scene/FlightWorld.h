#pragma once
#include <filesystem>
#include <memory>

namespace tv {

class Camera;
class Engine;
class GameObject;
class Scene;
class TerrainBake;
struct GameContent;

// The island's sampled terrain for `content`: the bake in `content.AssetDir` when it was made
// from this content, else generated now (slow; logged).
std::shared_ptr<const TerrainBake> LoadIslandTerrain(const GameContent& content);

// The terrain chunk templates the terrain grid instantiates, all sharing one heightfield
// collider per cell on the "Terrain" layer: "PRELOAD X0 Y0" ... (every 8th collider sample,
// made at start-up for every cell) and the finer "LOD X0 Y0" ... (every 2nd, with the roads and
// the trees) for cells near the aircraft. Also registers the terrain as the asset "Island".
void RegisterTerrainChunks(Engine& engine, const GameContent& content);

// The terrain chunks' parent under the main map, at the scale that makes a 1050-unit chunk
// 10500 world units.
GameObject* CreateMapContainer(Scene& scene, GameObject* map);

// The rest of the world a flight happens in: the map container at its scale, the sea (tagged
// "Water" on the "Water" layer, its colliders listed in the map's water references), the city,
// the sun and the haze; and the chase camera on `mainCamera`.
void BuildFlightWorld(Scene& scene, const GameContent& content, Camera& mainCamera);

}  // namespace tv
