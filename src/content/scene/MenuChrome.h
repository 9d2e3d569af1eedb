#pragma once

namespace tv {

class GameManager;
class Transform;
struct GameSceneContext;

// What stays in one place around the screens: the top bar with the stars, rings and coins, the
// Back button, the cover while the game starts, the invalid-save notice and the ring progress.
void BuildBackButton(GameSceneContext& ctx);
void BuildTopBar(GameSceneContext& ctx, GameManager& gm);
void BuildStartupCover(GameSceneContext& ctx, GameManager& gm);
void BuildInvalidSaveScreen(GameSceneContext& ctx, GameManager& gm);
void BuildRingPopup(GameSceneContext& ctx);

}  // namespace tv
