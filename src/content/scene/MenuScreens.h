#pragma once

namespace tv {

class Transform;
struct GameSceneContext;

// The recipes of the menu screens built so far (the screen table runs them).
void BuildIntroScreen(GameSceneContext& ctx, Transform& screen);
void BuildLevelSelectScreen(GameSceneContext& ctx, Transform& screen);
void BuildOptionsScreen(GameSceneContext& ctx, Transform& screen);
void BuildBackScreen(GameSceneContext& ctx, Transform& screen);

}  // namespace tv
