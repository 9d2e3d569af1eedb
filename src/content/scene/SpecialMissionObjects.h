#pragma once
#include "missions/data/SpecialsData.h"

namespace tv {

class GameObject;
class LevelDataHandler;
class Scene;

// The special missions' objects inside a level's content: the burning city of the fire-fighting
// level, the cargo drop's ground target, the seaplane pick-up's boat and passengers.
void BuildSpecialMissionObjects(Scene& scene, GameObject& levelRoot, int levelId, LevelDataHandler& handler,
                                const SpecialsData& specials);

// The layers the special missions add: the jeep's and the fires'.
int JeepLayer();
int FireLayer();

}  // namespace tv
