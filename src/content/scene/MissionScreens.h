#pragma once

namespace tv {

class MenuScreenManager;
class Scene;
struct GameContent;

// A plain layout for the mission's screens until the menus restyle them: the pass and fail
// screens with their read-outs and buttons, the training's fail screen, the pause screen and the
// first flight's control choice. (The head-up display's altitude read-out is the display's own.)
void BuildMissionScreens(Scene& scene, MenuScreenManager& screens, const GameContent& content);

}  // namespace tv
