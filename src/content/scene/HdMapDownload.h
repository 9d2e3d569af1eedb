#pragma once

#include "platform/core/Vector3.h"

namespace tv {

struct GameSceneContext;
class Scene;
class Transform;

// The HD map's download: what the bundle must be (the bake's settings) and the progress
// read-out under the top bar.
void BuildHdMapDownload(GameSceneContext& ctx);

// The options screen's HD map button ("HDMapButton"), centred at `pos` under `parent`.
void AddHDMapButton(Scene& scene, Transform* parent, Vector2 pos);

}  // namespace tv
