/*
 * Checks the sound bake from its JSON recipes to the finished WAV files and the table clips.txt.
 * Some tests read the clips the build has already baked under TV_BUILD_DIR and look at
 * repeatability, levels, lengths, loop seams and spectrum. Others spoil recipes, in memory or in a
 * temporary copy, and expect an error that names the fault. The last one tries the filters, the
 * resampler and the parameter lookup on signals whose outcome is known.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "app/WavStat.h"
#include "bake/sound/SoundBake.h"
#include "bake/sound/Synth.h"
#include "content/data/ContentLoaders.h"
#include "content/data/SoundContent.h"
#include "platform/audio/AudioClip.h"
#include "ui/SoundManager.h"

using namespace tv;
namespace fs = std::filesystem;

namespace {
fs::path Source() { return fs::path(std::getenv("TV_SOURCE_DIR") ? std::getenv("TV_SOURCE_DIR") : ".") / "content"; }
fs::path Built() { return fs::path(TV_BUILD_DIR) / "baked" / "sounds"; }

std::string Bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

struct Inputs {
  SoundRecipes Recipes;
  std::vector<PlaneInternalData> Planes;
};
// Load errors are recorded without stopping, so a test may go on with incomplete recipes or
// planes.
Inputs Load() {
  auto recipes = LoadSoundRecipes(Source() / "sounds");
  auto roster = LoadRoster(Source() / "roster.json");
  EXPECT_TRUE(recipes.Ok()) << recipes.Error;
  EXPECT_TRUE(roster.Ok()) << roster.Error;
  return {recipes.Value, roster.Value.Planes};
}

fs::path Temp(const std::string& tag) {
  std::random_device rd;
  return fs::temp_directory_path() / ("tervalis-bake-" + tag + "-" + std::to_string(rd()));
}
}  // namespace

// The build baked once already; a second bake must give the same bytes, every clip there.
TEST(SoundBake, BakesEveryClipTheSameWayTwice) {
  ASSERT_TRUE(fs::exists(Built() / "clips.txt")) << "the build's bake did not run";
  Inputs in = Load();
  const fs::path dir = Temp("again");
  SoundBakeResult again = BakeSounds(in.Recipes, in.Planes, dir, 4);
  for (const std::string& f : again.Failures) ADD_FAILURE() << f;
  EXPECT_EQ(Bytes(dir / "clips.txt"), Bytes(Built() / "clips.txt"));
  std::vector<std::string> names(SoundManager::SoundNames.begin(), SoundManager::SoundNames.end());
  // Each aircraft has its own engine clip, but the wind clip goes by size. Aircraft of one size
  // add the same wind name again, which only repeats the check.
  for (size_t id = 0; id < in.Planes.size(); ++id) {
    names.push_back(EngineClipName(static_cast<int>(id)));
    names.push_back(WindClipName(AircraftSoundSize(in.Planes[id])));
  }
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const std::string baked = Bytes(Built() / (name + ".wav"));
    // A missing file reads as empty, and two missing files would compare as equal, so this has to
    // come first.
    ASSERT_FALSE(baked.empty());
    EXPECT_TRUE(baked == Bytes(dir / (name + ".wav"))) << "a second bake differs";
    // The span only points into the string, which has to outlive the parsing.
    auto clip = AudioClip::ParseWav(std::span(reinterpret_cast<const uint8_t*>(baked.data()), baked.size()), name);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->Frequency(), 48000);
    // Only the menu music is stereo.
    EXPECT_EQ(clip->Channels(), name == "MenuMusic" ? 2 : 1);
  }
  fs::remove_all(dir);
}

TEST(SoundBake, EveryLineOfTheTableIsWithinItsLimits) {
  std::ifstream table(Built() / "clips.txt");
  std::string line;
  int clips = 0, aircraft = 0;
  while (std::getline(table, line)) {
    SCOPED_TRACE(line);
    std::istringstream words(line);
    std::string kind, number, name;
    // A line starts with its kind, a number and a name; the values after them are found by their
    // keys.
    words >> kind >> number >> name;
    if (kind == "aircraft") ++aircraft;
    if (kind != "clip") continue;
    ++clips;
    // The 10 is the length of "peak_dbfs=", and atof stops at the first character that is not part
    // of the number.
    const double peak = std::atof(line.substr(line.find("peak_dbfs=") + 10).c_str());
    EXPECT_LE(peak, -1.0);
    if (name.rfind("Engine_", 0) == 0) { EXPECT_NE(line.find("loop=yes"), std::string::npos); }
    if (name.rfind("RadioChatter", 0) == 0) {
      const double seconds = std::atof(line.substr(line.find("seconds=") + 8).c_str());
      EXPECT_GE(seconds, 2.0);
      EXPECT_LE(seconds, 6.0);
    }
  }
  // The table has one clip per sound slot, one engine for each of the 12 aircraft and one wind for
  // each of 3 sizes.
  EXPECT_EQ(clips, SoundManager::SoundCount + 12 + 3);
  EXPECT_EQ(aircraft, 12);
}

TEST(SoundBake, LoopsJoinWithoutASeamAndEnginesStayBelow8kHz) {
  // At double speed an engine moves up an octave: it keeps almost nothing above 8 kHz.
  for (int id = 0; id < 12; ++id) {
    auto clip = AudioClip::LoadWav((Built() / (EngineClipName(id) + ".wav")).string());
    ASSERT_TRUE(clip);
    // The limit is a share of the clip's energy, here one hundredth, measured over the whole clip.
    EXPECT_LT(MeasureWav(*clip, {.AboveHz = 8000}).EnergyAbove, 0.01) << EngineClipName(id);
  }
  // The last sample leads into the first as any two neighbours do.
  for (const char* name : {"MenuMusic", "RainLoop", "WaterSpray", "TooFast", "Engine_00", "Engine_06", "Wind_Large"}) {
    SCOPED_TRACE(name);
    auto clip = AudioClip::LoadWav((Built() / (std::string(name) + ".wav")).string());
    ASSERT_TRUE(clip);
    // The squared steps between neighbouring samples give the clip's typical step, against which
    // the jump from the last sample back to the first is judged.
    double steps = 0, worst = 0;
    const int n = clip->Frames();
    for (int f = 1; f < n; ++f) {
      const double d = clip->Sample(f, 0) - clip->Sample(f - 1, 0);
      steps += d * d;
      worst = std::max(worst, std::fabs(d));
    }
    const double seam = std::fabs(clip->Sample(0, 0) - clip->Sample(n - 1, 0));
    // A typical step of 0.01 allows a seam of 0.042. The fixed 0.002 keeps the limit from
    // shrinking to nothing in very quiet clips.
    EXPECT_LT(seam, 4 * std::sqrt(steps / (n - 1)) + 0.002);
  }
}

// Three faults are put in at once and each has to be reported, so the bake may not stop at the
// first one. A failed bake leaves no clips.txt, which is why finding that file shows that a bake
// went through.
TEST(SoundBake, MissingRecipesAndStrayNamesFailTheBakeWithNoTable) {
  Inputs in = Load();
  in.Recipes.Voices.clear();  // sixteen slots without a recipe
  in.Recipes.Clips.front().Name = "NoSuchSound";
  in.Recipes.Engines.pop_back();
  const fs::path dir = Temp("broken");
  SoundBakeResult r = BakeSounds(in.Recipes, in.Planes, dir, 4);
  // Looks through all failures, so their order does not matter.
  auto has = [&](const std::string& text) {
    for (const std::string& f : r.Failures)
      if (f.find(text) != std::string::npos) return true;
    return false;
  };
  EXPECT_TRUE(has("slot 41 RadioChatter1 has no recipe"));
  EXPECT_TRUE(has("NoSuchSound is not a sound of the game"));
  EXPECT_TRUE(has("lists 11 engines for 12 aircraft"));
  EXPECT_FALSE(fs::exists(dir / "clips.txt"));
  fs::remove_all(dir);
}

TEST(SoundContent, RecipesAreCheckedByField) {
  const fs::path dir = Temp("content");
  fs::create_directories(dir);
  // The cases rewrite these files, so they work on copies and leave the source folder alone.
  for (const char* f : {"clips.json", "voices.json", "music.json", "engines.json"})
    fs::copy_file(Source() / "sounds" / f, dir / f);
  struct Case {
    const char* file;
    const char* find;
    const char* replace;
    const char* error;
  };
  // Only the first match in a file is replaced, which is why the errors point to entry 0 of the
  // clips and voices; the first Jumbo stands in entry 1 of the engines. The music case makes a
  // list one entry shorter, and the error then comes up at Melody.
  const Case cases[] = {
      {"clips.json", "\"Seconds\": 0.07", "\"Seconds\": 0.07, \"Secs\": 1", "Clips[0].Secs is not a known field"},
      {"clips.json", "\"Level\": -24,", "\"Level\": 3,", "Clips[0].Level must be"},
      {"voices.json", "\"Voice\": \"cmn+m3\"", "\"Voice\": \"cmn; rm\"", "Voices[0].Voice must be a voice name"},
      {"engines.json", "\"Family\": \"Jumbo\"", "\"Family\": \"Rocket\"", "Engines[1].Family must be"},
      {"music.json", "\"D\", \"A\", \"Bm\"", "\"D\", \"Bm\"", "Melody must have one entry per bar"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    const std::string original = Bytes(dir / c.file);
    std::string text = original;
    // If the wording of a recipe file changes, the case stops here instead of testing an edit that
    // never happened.
    ASSERT_NE(text.find(c.find), std::string::npos);
    text.replace(text.find(c.find), std::string(c.find).size(), c.replace);
    std::ofstream(dir / c.file, std::ios::binary) << text;
    auto r = LoadSoundRecipes(dir);
    EXPECT_NE(r.Error.find(c.error), std::string::npos) << r.Error;
    // Putting the original back leaves the next case with only its own fault.
    std::ofstream(dir / c.file, std::ios::binary) << original;
  }
  // Loading once more without edits shows that the errors came from the edits and that the files
  // were restored.
  EXPECT_TRUE(LoadSoundRecipes(dir).Ok());
  fs::remove_all(dir);
}

TEST(SynthKit, FiltersResamplingAndParameters) {
  using namespace synth;
  auto tone = [](double hz, int n) {
    Mono s(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) s[static_cast<size_t>(i)] = static_cast<float>(std::sin(2 * Pi * hz * i / Rate));
    return s;
  };
  struct Case {
    const char* name;
    Biquad filter;
    double hz, gainDb;  // what a tone at hz comes out at, within 1 dB
  };
  // With a second-order filter, 100 Hz lies a factor of ten below the 1000 Hz corner, which gives
  // the 40 dB of the high-pass. Three octaves above the corner give about 36 dB, and the digital
  // filter's bend towards half the sample rate brings that to 38.
  const Case cases[] = {
      {"low-pass passes low", Biquad::LowPass(1000), 100, 0},
      {"low-pass stops high", Biquad::LowPass(1000), 8000, -38},
      {"high-pass stops low", Biquad::HighPass(1000), 100, -40},
      {"band-pass centre", Biquad::BandPass(2000, 2), 2000, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Mono s = tone(c.hz, Rate);
    Filter(s, c.filter);
    // The first half second is dropped because the filter is still settling there.
    Mono settled(s.begin() + Rate / 2, s.end());
    // A full-scale sine has an rms of the square root of 0.5, so dividing by it makes an unchanged
    // tone come out at 0 dB.
    EXPECT_NEAR(Db(Rms(settled) / std::sqrt(0.5)), c.gainDb, 1.0);
  }
  // 22.05 kHz speech to 48 kHz keeps its pitch and level.
  Mono slow(22050);
  for (int i = 0; i < 22050; ++i)
    slow[static_cast<size_t>(i)] = static_cast<float>(std::sin(2 * Pi * 1000.0 * i / 22050));
  Mono up = Resample(slow, 22050, Rate);
  EXPECT_NEAR(static_cast<double>(up.size()), Rate, 2);
  Mono expect = tone(1000, static_cast<int>(up.size()));
  double err = 0;
  // A thousand samples at each end are left out, where the resampler has no neighbours on one
  // side. Adding to i instead of subtracting from the unsigned size avoids a wrap on a short
  // result.
  for (size_t i = 1000; i + 1000 < up.size(); ++i)
    err = std::max(err, static_cast<double>(std::fabs(up[i] - expect[i])));
  EXPECT_LT(err, 0.01);

  // "Hz" is given and wins over its default, while "Decay" is not given and falls back to 0.5. No
  // Get asks for "Hertz", and that is what Finish has to report, so it comes after the lookups.
  SoundParams given{{"Hz", 900}, {"Hertz", 1}};
  Params p(given, "clips.json: Clips[2]");
  EXPECT_EQ(p.Get("Hz", 100), 900);
  EXPECT_EQ(p.Get("Decay", 0.5), 0.5);
  EXPECT_THROW(p.Finish(), std::runtime_error) << "a misspelt parameter is an error";
}
