#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "content/data/SoundContent.h"
#include "roster/data/PlaneInternalData.h"

namespace tv {

// One baked clip before it is written: interleaved samples at 48 kHz.
struct BakedClip {
  std::string Name = {};
  int Channels = 1;
  std::vector<float> Samples = {};
  bool Loop = false;
  float Level = -20;      // the RMS it is brought to, dBFS
  std::string Note = {};  // what the report adds (how a voice was made)
};

// The recipes of the kit (each in its own file).
BakedClip MakeEffect(const SoundRecipe& recipe);
BakedClip MakeMusic(const MusicScore& score);
// espeakFound false: formant babble instead of speech.
BakedClip MakeVoice(const VoiceLine& line, bool espeakFound, const std::filesystem::path& scratch);
bool EspeakAvailable();
BakedClip MakeEngine(const EngineRecipe& recipe, const PlaneInternalData& plane, const SoundRecipes& all);
BakedClip MakeWind(const WindRecipe& recipe, const SoundRecipes& all);

struct SoundBakeResult {
  std::vector<std::string> Lines;     // the clip table, as printed and written to clips.txt
  std::vector<std::string> Failures;  // empty when the bake succeeded
  size_t Bytes = 0;                   // of the WAV files
};

// Makes every clip of the game into outDir (NAME.wav and clips.txt). Fails (and writes no
// clips.txt) when a slot has no clip, a clip peaks above -1 dBFS or a loop's seam jumps.
SoundBakeResult BakeSounds(const SoundRecipes& recipes, const std::vector<PlaneInternalData>& planes,
                           const std::filesystem::path& outDir, int threads);

}  // namespace tv
