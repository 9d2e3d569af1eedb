#pragma once

namespace tv {

class GameObject;
struct GameSceneContext;

// The round minimap in the display's top-right corner (a top-down camera's picture inside a
// bezel, the markers over it) and its column of buttons to its left: zoom in (+), zoom out (-)
// and the camera's next viewpoint (V).
void BuildHudMinimap(GameSceneContext& ctx, GameObject& frame);

}  // namespace tv
