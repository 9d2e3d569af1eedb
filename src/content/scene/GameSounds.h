#pragma once

namespace tv {

class Scene;
class GameObject;
class SoundManager;

// One audio source per named sound of the game (generated clips until recorded ones exist),
// routed to the mixer's groups, and the sound manager bound to them and to the mixer.
void BuildGameSounds(Scene& scene, GameObject* parent, SoundManager& sounds);

}  // namespace tv
