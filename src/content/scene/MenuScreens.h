/*
 * Declares the builders of the menu screens. They share one signature, so a table can hold and
 * call them alike: the context gives access to the scene and managers, and the transform is the
 * screen to fill. A new screen needs a function of the same form.
 */
#pragma once

namespace tv {

class Transform;
struct GameSceneContext;

// The recipes of the menu screens (the screen table runs them, in the enumeration's order).
void BuildIntroScreen(GameSceneContext& ctx, Transform& screen);
void BuildLevelSelectScreen(GameSceneContext& ctx, Transform& screen);
void BuildBriefScreen(GameSceneContext& ctx, Transform& screen);
void BuildPlaneSelectScreen(GameSceneContext& ctx, Transform& screen);
void BuildOptionsScreen(GameSceneContext& ctx, Transform& screen);
void BuildBackScreen(GameSceneContext& ctx, Transform& screen);
void BuildLoadingScreen(GameSceneContext& ctx, Transform& screen);
void BuildTrainingFailScreen(GameSceneContext& ctx, Transform& screen);
void BuildFailScreen(GameSceneContext& ctx, Transform& screen);
void BuildPauseScreen(GameSceneContext& ctx, Transform& screen);
void BuildPassScreen(GameSceneContext& ctx, Transform& screen);
void BuildControlSelectionScreen(GameSceneContext& ctx, Transform& screen);

}  // namespace tv
