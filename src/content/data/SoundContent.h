#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "content/data/ContentLoaders.h"
#include "roster/data/PlaneInternalData.h"

namespace tv {

// How big an aircraft sounds: its wind loop, and the scale of its engine.
enum class SoundSize { Small, Medium, Large };
SoundSize AircraftSoundSize(const PlaneInternalData& plane);  // by the roster's weight
std::string_view SoundSizeName(SoundSize size);

// The baked clips' names (the files are NAME.wav): the SoundList slots by member name, and these.
std::string EngineClipName(int aircraftId);  // "Engine_03"
std::string WindClipName(SoundSize size);    // "Wind_Large"

// Numbers a recipe takes by name; the bake checks that each one it was given was used.
using SoundParams = std::map<std::string, float, std::less<>>;

// One clip made by a synthesis recipe of the bake (content/sounds/clips.json).
struct SoundRecipe {
  std::string Name;
  std::string Recipe;
  uint32_t Seed = 1;
  float Seconds = 1;
  float Level = -20;  // RMS, dBFS
  bool Loop = false;
  SoundParams Params;
  std::string Source;  // "content/sounds/clips.json: Clips[3]", for errors
};

// A spoken line (content/sounds/voices.json): over the radio, or in the cabin.
struct VoiceLine {
  std::string Name;
  std::string Text;
  std::string Voice = "cmn";
  int Speed = 175;  // words per minute
  int Pitch = 50;   // 0 .. 99
  bool Radio = true;
  uint32_t Seed = 1;
  float Level = -22;
  float MinSeconds = 0, MaxSeconds = 0;  // 0: no bound
  std::string Source;
};

// The menu music (content/sounds/music.json): chords and melody per bar, played by the bake's band.
struct MusicScore {
  uint32_t Seed = 1;
  float Level = -20;
  float Tempo = 96;  // beats per minute
  int BeatsPerBar = 4;
  std::vector<std::string> Chords;  // one per bar: "D", "Bm", "F#m", "Em7", "Asus4"
  std::vector<std::string> Melody;  // one per bar: "A4:1 D5:1.5 -:0.5 F#5:1" (note or rest : beats)
  SoundParams Params;
  std::string Source;
};

// An aircraft's engine loop (content/sounds/engines.json) and the wind loops by size.
struct EngineRecipe {
  int ID = 0;
  std::string Family;  // SingleProp, TwinProp, Turboprop, Jet, Jumbo, FlyingWing
  uint32_t Seed = 1;
  SoundParams Params;
  std::string Source;
};
struct WindRecipe {
  SoundSize Size = SoundSize::Small;
  uint32_t Seed = 1;
  SoundParams Params;
  std::string Source;
};

struct SoundRecipes {
  std::vector<SoundRecipe> Clips;
  std::vector<VoiceLine> Voices;
  MusicScore Music;
  std::vector<EngineRecipe> Engines;  // index = aircraft ID
  std::vector<WindRecipe> Winds;      // one per size, in size order
  float EngineLevel = -18, WindLevel = -22, EngineSeconds = 4, WindSeconds = 6;
};

// Reads clips.json, voices.json, music.json and engines.json from the folder.
LoadResult<SoundRecipes> LoadSoundRecipes(const std::filesystem::path& folder);

}  // namespace tv
