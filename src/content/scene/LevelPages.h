#pragma once

namespace tv {

class Transform;
struct GameSceneContext;

// The level select screen: the scrolling panel of pages, the page indicator and buttons, and the
// template of one page with its level icons.
void BuildLevelPages(GameSceneContext& ctx, Transform& levelSelectScreen);

}  // namespace tv
