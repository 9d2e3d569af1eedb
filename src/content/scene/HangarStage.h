#pragma once

namespace tv {

class GameObject;
struct GameSceneContext;

// The stage behind the plane select screen: a hangar of simple shapes round a turntable, seen by
// its own camera that orbits the chosen aircraft (RotateAroundDebug) and draws over the world
// while the stage is shown. Built hidden; the screen stack shows it with the plane select screen.
GameObject* BuildHangarStage(GameSceneContext& ctx);

}  // namespace tv
