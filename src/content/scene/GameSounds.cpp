/*
 * Turns the baked WAV files into playing sources. BuildGameSounds asks Clips for the folder's clip
 * set, which ReadAll fills on first use and a static cache keeps for later scenes. It then creates
 * one source per named sound and gives the aircraft's own engine and wind sources their clips. The
 * roster index ties a flight handler, its plane data and its engine clip together, so the handler
 * list has to be filled, in roster order, before the call.
 */
#include "content/scene/GameSounds.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "content/data/SoundContent.h"
#include "flight/FlightHandler.h"
#include "flight/FlightManager.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Log.h"
#include "platform/scene/Scene.h"
#include "ui/SoundManager.h"

namespace tv {

namespace {
using S = SoundManager::SoundList;
using Clip = std::shared_ptr<const AudioClip>;

// One folder's clips. A slot's index is the sound's position in SoundNames, which is also its
// SoundList value.
struct GameClips {
  std::array<Clip, SoundManager::SoundCount> Slots;
  std::map<std::string, Clip> Aircraft;  // engines and winds by name
};

// A stand-in for a clip the bake did not make: the source still plays, stops and ends.
Clip Silence(const std::string& name) { return AudioClip::FromSamples(name, std::vector<float>(4800, 0.0f), 1, 48000); }

struct Loaded {
  std::string Name;
  Clip Value;
};

// Gives back one entry per name, in the order asked; results are matched to names by index alone.
std::vector<Loaded> ReadAll(const std::filesystem::path& dir, const std::vector<std::string>& names) {
  std::vector<std::string> paths;
  for (const std::string& n : names) paths.push_back((dir / (n + ".wav")).string());
  std::vector<AudioClip::FileResult> files = AudioClip::LoadWavFiles(paths);
  std::vector<Loaded> out;
  std::string missing;
  for (size_t i = 0; i < names.size(); ++i) {
    if (!files[i].Clip) {
      missing += (missing.empty() ? "" : ", ") + names[i] + " (" + files[i].Error + ")";
      // From here on the clip is not null: a failed file becomes 4800 zero samples at 48000 Hz, a
      // tenth of a second.
      files[i].Clip = Silence(names[i]);
    }
    out.push_back({names[i], std::move(files[i].Clip)});
  }
  // Failures are gathered into one message and do not stop the load.
  if (!missing.empty())
    Log::Error("Sound clips missing from " + dir.string() + " (the build's bake makes them): " + missing +
               "; those sounds stay silent");
  return out;
}

// The baked clips are the same for every scene built in a run: read them once per folder.
const GameClips& Clips(const std::filesystem::path& dir, const std::vector<PlaneInternalData>& planes) {
  // Lives as long as the program. References into a std::map survive later insertions, so the
  // returned set stays valid when another folder is added.
  static std::map<std::string, GameClips> cache;
  GameClips& c = cache[dir.string()];
  std::vector<std::string> names;
  if (!c.Slots[0])
    for (std::string_view n : SoundManager::SoundNames) names.emplace_back(n);
  // Checked on each call, so a later, longer roster reads just the clips it lacks. Planes of one
  // size share a wind name; the search in names keeps it from being loaded twice.
  for (size_t id = 0; id < planes.size(); ++id)
    for (const std::string& name : {EngineClipName(static_cast<int>(id)), WindClipName(AircraftSoundSize(planes[id]))})
      if (!c.Aircraft.count(name) && std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  for (Loaded& l : ReadAll(dir, names)) {
    // A name found in SoundNames goes to the slot at its position; other names are aircraft clips.
    const auto slot = std::find(SoundManager::SoundNames.begin(), SoundManager::SoundNames.end(), l.Name);
    if (slot != SoundManager::SoundNames.end())
      c.Slots[static_cast<size_t>(slot - SoundManager::SoundNames.begin())] = std::move(l.Value);
    else
      c.Aircraft[l.Name] = std::move(l.Value);
  }
  return c;
}

// The range test needs the ten radio chatter values to stay consecutive in SoundList.
AudioMixer::Group GroupOf(S s) {
  if (s == S::MenuMusic) return AudioMixer::Group::Music;
  if (s >= S::RadioChatter1 && s <= S::RadioChatter10) return AudioMixer::Group::RadioChatter;
  return AudioMixer::Group::Effects;
}
}  // namespace

std::filesystem::path DefaultSoundDirectory() {
  // An unset or empty variable falls through to the build tree.
  if (const char* env = std::getenv("TERVALIS_SOUNDS"); env && *env) return env;
  std::filesystem::path built = std::filesystem::path(TV_BAKED_DIR) / "sounds";
  std::error_code ec;
  // The clip list marks a finished bake. With the error code, a failed lookup counts as absent
  // instead of throwing.
  if (std::filesystem::exists(built / "clips.txt", ec)) return built;
  return std::filesystem::path("baked") / "sounds";
}

void BuildGameSounds(Scene& scene, GameObject* parent, SoundManager& sounds, FlightManager& flight,
                     const std::vector<PlaneInternalData>& planes) {
  const GameClips& clips = Clips(DefaultSoundDirectory(), planes);
  // Every sound has its own source, so plays, stops and fades act on the sources themselves.
  sounds.SourceList.clear();
  // SourceList must follow SoundList order, because sources are looked up by the enum's value, as
  // for the menu music below.
  for (int i = 0; i < SoundManager::SoundCount; ++i) {
    GameObject* o = scene.CreateObject(std::string(SoundManager::SoundNames[static_cast<size_t>(i)]),
                                       parent ? &parent->GetTransform() : nullptr);
    auto* src = o->AddComponent<AudioSource>();
    src->SetClip(clips.Slots[static_cast<size_t>(i)]);
    src->SetOutputGroup(GroupOf(static_cast<S>(i)));
    sounds.SourceList.emplace_back(src);
  }
  // The menu music plays from the moment the game scene is there.
  AudioSource* music = sounds.SourceList[static_cast<size_t>(S::MenuMusic)].Get();
  music->SetLoop(true);
  music->PlayOnAwake = true;
  sounds.MainAudioMixer = AudioSystem::CurrentMixer();

  // Each aircraft's own engine, and the wind of its size.
  for (size_t id = 0; id < flight.FlightHandlerList.size() && id < planes.size(); ++id) {
    FlightHandler* fh = flight.FlightHandlerList[id].Get();
    if (!fh) continue;
    // Clips requested both names for each roster index; at() throws for a name that was never
    // loaded.
    if (AudioSource* engine = fh->EngineSource.Get())
      engine->SetClip(clips.Aircraft.at(EngineClipName(static_cast<int>(id))));
    if (AudioSource* wind = fh->WindSource.Get())
      wind->SetClip(clips.Aircraft.at(WindClipName(AircraftSoundSize(planes[id]))));
  }
}

}  // namespace tv
