#pragma once

namespace tv {

class GameObject;
class LevelManager;
class Scene;

// The level select screen's page container and the template of one page with its level icons.
void BuildLevelPages(Scene& scene, LevelManager& levels, GameObject& levelSelectScreen);

}  // namespace tv
