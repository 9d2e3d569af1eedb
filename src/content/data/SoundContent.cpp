/*
 * Reads the four sound recipe files of a folder into one SoundRecipes and names the clips made for
 * engines and wind. LoadSoundRecipes goes through clips, voices, music and engines in turn. For
 * each, ReadJson parses the file and a Read function checks it through ContentReader. The first
 * exception ends the load and clears what was already read. Paths here begin with the file name,
 * so the messages need no prefix at the end.
 */
#include "content/data/SoundContent.h"

#include <cctype>
#include <cstdio>
#include <sstream>

#include "content/data/ContentReader.h"

namespace tv {

namespace {
using nlohmann::json;

// Indexed by SoundSize, and the Winds list is checked against the same order, so the names and the
// enum must change together.
constexpr std::string_view SizeNames[] = {"Small", "Medium", "Large"};
// The error text in ReadEngines spells these out again; a new family has to be added in both
// places.
constexpr std::string_view Families[] = {"SingleProp", "TwinProp", "Turboprop", "Jet", "Jumbo", "FlyingWing"};

std::string At(const std::string& list, size_t i) { return list + "[" + std::to_string(i) + "]"; }

// Through the shared parser, so a key given twice is refused here as in every other file.
json ReadJson(const std::filesystem::path& file) {
  std::string text, error;
  if (!ReadContentText(file, text, error)) throw ContentError(error);
  // ReadContentText puts the file name into its own error, so only parse faults are given it here.
  try {
    return ParseContent(text);
  } catch (const std::exception& e) { throw ContentError(file.generic_string() + ": " + ContentProblem(e)); }
}

// The upper limit is the largest int, which is as far as Int can read; 0 is refused.
uint32_t Seed(ContentReader& r) { return static_cast<uint32_t>(r.Int("Seed", Range::Closed(1, 2147483647))); }

// entry is the object r reads.
SoundParams Params(ContentReader& r, const json& entry) {
  SoundParams out;
  // This test must come first: indexing a const object with an absent key is undefined. No Params
  // gives an empty set.
  if (!r.Has("Params")) return out;
  ContentReader p = r.Object("Params");
  // The names are free here, so the keys come from entry while p checks each value and supplies
  // its path. Every key is taken on the way, which is why Finish finds none left over.
  for (auto it = entry["Params"].begin(); it != entry["Params"].end(); ++it) out[it.key()] = p.Float(it.key());
  p.Finish();
  return out;
}

std::vector<SoundRecipe> ReadClips(const json& doc, const std::string& file) {
  ContentReader top(doc, file);
  const json& list = top.List("Clips");
  std::vector<SoundRecipe> out;
  for (size_t i = 0; i < list.size(); ++i) {
    ContentReader r = ContentReader::ObjectAt(list[i], file + ": " + At("Clips", i));
    SoundRecipe c;
    // Source keeps the entry's place, such as "clips.json: Clips[2]" after the folder.
    c.Source = r.Path();
    c.Name = r.Text("Name", false);
    c.Recipe = r.Text("Recipe", false);
    c.Seed = Seed(r);
    c.Seconds = r.Float("Seconds", Range::LeftOpen(0, 120));
    c.Level = r.Float("Level", Range::Closed(-60, -1));
    // Absent means false. When the field is there, Bool both reads it and marks it as taken.
    c.Loop = r.Has("Loop") && r.Bool("Loop");
    c.Params = Params(r, list[i]);
    r.Finish();
    out.push_back(std::move(c));
  }
  top.Finish();
  return out;
}

std::vector<VoiceLine> ReadVoices(const json& doc, const std::string& file) {
  ContentReader top(doc, file);
  const json& list = top.List("Voices");
  std::vector<VoiceLine> out;
  for (size_t i = 0; i < list.size(); ++i) {
    ContentReader r = ContentReader::ObjectAt(list[i], file + ": " + At("Voices", i));
    VoiceLine v;
    v.Source = r.Path();
    v.Name = r.Text("Name", false);
    v.Text = r.Text("Text", false);
    // The cast in the check below is needed because isalnum is undefined for a negative char,
    // which bytes outside ASCII can be.
    v.Voice = r.Text("Voice", false);
    // Only letters, digits and the variant mark reach espeak-ng's voice option.
    for (char ch : v.Voice)
      if (!std::isalnum(static_cast<unsigned char>(ch)) && ch != '+' && ch != '-')
        r.Fail("Voice", "must be a voice name");
    v.Speed = r.Int("Speed", Range::Closed(80, 450));
    v.Pitch = r.Int("Pitch", Range::Closed(0, 99));
    v.Radio = r.Bool("Radio");
    v.Seed = Seed(r);
    v.Level = r.Float("Level", Range::Closed(-60, -1));
    // Both limits are optional and keep the defaults of VoiceLine when absent.
    if (r.Has("MinSeconds")) v.MinSeconds = r.Float("MinSeconds", Range::Closed(0, 30));
    if (r.Has("MaxSeconds")) v.MaxSeconds = r.Float("MaxSeconds", Range::Closed(0, 30));
    r.Finish();
    out.push_back(std::move(v));
  }
  top.Finish();
  return out;
}

// Unlike the other files, this one describes a single score, so the root object itself is the
// entry.
MusicScore ReadMusic(const json& doc, const std::string& file) {
  ContentReader r(doc, file);
  MusicScore m;
  m.Source = file;
  m.Seed = Seed(r);
  m.Level = r.Float("Level", Range::Closed(-60, -1));
  m.Tempo = r.Float("Tempo", Range::Closed(40, 240));
  m.BeatsPerBar = r.Int("BeatsPerBar", Range::Closed(2, 8));
  const json& chords = r.List("Chords");
  const json& melody = r.List("Melody");
  for (size_t i = 0; i < chords.size(); ++i)
    m.Chords.push_back(ContentReader::TextAt(chords[i], r.FieldPath("Chords") + "[" + std::to_string(i) + "]", false));
  for (size_t i = 0; i < melody.size(); ++i)
    m.Melody.push_back(ContentReader::TextAt(melody[i], r.FieldPath("Melody") + "[" + std::to_string(i) + "]", false));
  // Chords and Melody are matched by index, one pair to a bar: 16 chords need 16 melody entries.
  // TextAt refuses empty texts, so every bar must have something written in both lists.
  if (m.Chords.empty()) r.Fail("Chords", "must list one chord per bar");
  if (m.Melody.size() != m.Chords.size()) r.Fail("Melody", "must have one entry per bar, as many as Chords");
  // Must be given doc, the object that r reads, as Params looks the same field up in both.
  m.Params = Params(r, doc);
  r.Finish();
  return m;
}

// Fills the caller's recipes instead of returning a value, because the file feeds several members:
// the levels and lengths, Engines and Winds.
void ReadEngines(const json& doc, const std::string& file, SoundRecipes& out) {
  ContentReader top(doc, file);
  out.EngineLevel = top.Float("EngineLevel", Range::Closed(-60, -1));
  out.EngineSeconds = top.Float("EngineSeconds", Range::Closed(1, 30));
  out.WindLevel = top.Float("WindLevel", Range::Closed(-60, -1));
  out.WindSeconds = top.Float("WindSeconds", Range::Closed(1, 30));
  const json& engines = top.List("Engines");
  for (size_t i = 0; i < engines.size(); ++i) {
    ContentReader r = ContentReader::ObjectAt(engines[i], file + ": " + At("Engines", i));
    EngineRecipe e;
    e.Source = r.Path();
    e.ID = r.Int("ID");
    // Forces the ID to equal the position, so Engines can be indexed by ID without gaps or
    // repeats. The second entry, for instance, must have ID 1.
    if (e.ID != static_cast<int>(i)) r.Fail("ID", "must be " + std::to_string(i) + " (entries are listed in ID order)");
    e.Family = r.Text("Family", false);
    bool known = false;
    for (std::string_view f : Families) known = known || f == e.Family;
    if (!known) r.Fail("Family", "must be SingleProp, TwinProp, Turboprop, Jet, Jumbo or FlyingWing");
    e.Seed = Seed(r);
    e.Params = Params(r, engines[i]);
    r.Finish();
    out.Engines.push_back(std::move(e));
  }
  const json& winds = top.List("Winds");
  // Checked before the loop, which uses the position in the list as an index into SizeNames.
  if (winds.size() != std::size(SizeNames)) top.Fail("Winds", "must list Small, Medium and Large in that order");
  for (size_t i = 0; i < winds.size(); ++i) {
    ContentReader r = ContentReader::ObjectAt(winds[i], file + ": " + At("Winds", i));
    WindRecipe w;
    w.Source = r.Path();
    if (r.Text("Size", false) != SizeNames[i]) r.Fail("Size", "must be " + std::string(SizeNames[i]));
    // The name has just been matched with SizeNames[i], so the position is the enum value.
    w.Size = static_cast<SoundSize>(i);
    w.Seed = Seed(r);
    w.Params = Params(r, winds[i]);
    r.Finish();
    out.Winds.push_back(std::move(w));
  }
  top.Finish();
}
}  // namespace

// The limits belong to the larger class: a weight of 0.35 is Medium and 0.7 is Large.
SoundSize AircraftSoundSize(const PlaneInternalData& plane) {
  if (plane.Weight < 0.35f) return SoundSize::Small;
  return plane.Weight < 0.7f ? SoundSize::Medium : SoundSize::Large;
}

std::string_view SoundSizeName(SoundSize size) { return SizeNames[static_cast<size_t>(size)]; }

std::string EngineClipName(int aircraftId) {
  char name[16];
  // Pads to two digits, so 7 gives "Engine_07", while 112 gives "Engine_112". The buffer has room
  // for eight characters after "Engine_"; snprintf would cut off more.
  std::snprintf(name, sizeof name, "Engine_%02d", aircraftId);
  return name;
}

std::string WindClipName(SoundSize size) { return "Wind_" + std::string(SoundSizeName(size)); }

LoadResult<SoundRecipes> LoadSoundRecipes(const std::filesystem::path& folder) {
  LoadResult<SoundRecipes> result;
  try {
    auto file = [&](const char* name) { return (folder / name).generic_string(); };
    result.Value.Clips = ReadClips(ReadJson(folder / "clips.json"), file("clips.json"));
    result.Value.Voices = ReadVoices(ReadJson(folder / "voices.json"), file("voices.json"));
    result.Value.Music = ReadMusic(ReadJson(folder / "music.json"), file("music.json"));
    ReadEngines(ReadJson(folder / "engines.json"), file("engines.json"), result.Value);
  } catch (const std::exception& e) {
    // ContentProblem adds no file name, as the exceptions thrown by the readers already carry it.
    result.Error = ContentProblem(e);
    // Drops the files read before the fault, so a failed load returns no partial recipes.
    result.Value = {};
  }
  return result;
}

}  // namespace tv
