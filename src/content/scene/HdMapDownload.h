#pragma once

namespace tv {

struct GameSceneContext;

// The HD map's download: what the bundle must be (the bake's settings) and the progress
// read-out under the top bar.
void BuildHdMapDownload(GameSceneContext& ctx);

}  // namespace tv
