#pragma once
#include <memory>

#include "world/data/WorldData.h"

namespace tv {

class GameObject;
class Material;
class Mesh;
class Scene;
class TerrainBake;
class Transform;

namespace IslandProps {

// The coastal city: blocks of buildings (taller towards the centre), each a box with its
// collider on `buildingsLayer`, and its streets on `terrainLayer`; the roofs' detail is the child
// "Roof Detail" (decoration, no colliders). World units, under `parent`.
GameObject* BuildCity(Scene& scene, Transform* parent, const WorldData& world, const TerrainBake& bake,
                      int buildingsLayer, int terrainLayer);

// The trees of one chunk as one mesh in its container-local units (null when there are none):
// conifers on a jittered grid wherever the ground's forest cover lets them grow.
std::shared_ptr<Mesh> Trees(const TerrainBake& bake, const WorldData& world, int cx, int cy);

// How many buildings the city gets, for checks.
int BuildingCount(const GameObject& city);

}  // namespace IslandProps

}  // namespace tv
