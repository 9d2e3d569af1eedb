#pragma once
#include <filesystem>
#include <vector>

#include "roster/data/PlaneInternalData.h"

namespace tv {

class Scene;
class GameObject;
class SoundManager;
class FlightManager;

// Where the baked clips are: $TERVALIS_SOUNDS, or the build tree's baked/sounds, or ./baked/sounds.
std::filesystem::path DefaultSoundDirectory();

// One audio source per named sound of the game with its baked clip, routed to the mixer's
// groups, and the sound manager bound to them and to the mixer; every aircraft's engine and wind
// sources get their clips.
void BuildGameSounds(Scene& scene, GameObject* parent, SoundManager& sounds, FlightManager& flight,
                     const std::vector<PlaneInternalData>& planes);

}  // namespace tv
