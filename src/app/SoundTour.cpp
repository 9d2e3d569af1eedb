/*
 * Starts the game headless, waits for its startup to finish and plays its sounds one after
 * another, each with a mark set just before it. Tour steps the engine on a fixed 1/60 s clock,
 * adds up the time played and leaves a pause after each sound. The entries of the sound list come
 * first, then the engine and wind loops of each aircraft. A recording, when asked for, spans the
 * whole run from before the first scene loads.
 */
#include "app/SoundTour.h"

#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "app/AppOptions.h"
#include "app/AudioRun.h"
#include "app/GameRun.h"
#include "content/scene/GameScene.h"
#include "content/scene/GameSounds.h"
#include "flight/FlightHandler.h"
#include "flight/FlightManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/loop/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/storage/MemoryPreferenceStore.h"
#include "platform/storage/Preferences.h"
#include "shell/GameManager.h"
#include "ui/SoundManager.h"

namespace tv {

namespace {
constexpr double FrameTime = 1.0 / 60.0;
constexpr double LoopSeconds = 3.0;
constexpr double Gap = 0.4;

// The clips the bake made as loops, from its table.
std::set<std::string> BakedLoops() {
  std::set<std::string> loops;
  // If the table cannot be opened the set stays empty, and the listed sounds are then played as
  // one-shots. Names must match SoundManager::SoundName exactly.
  std::ifstream table(DefaultSoundDirectory() / "clips.txt");
  std::string line;
  while (std::getline(table, line)) {
    std::istringstream words(line);
    std::string kind, number, name;
    words >> kind >> number >> name;
    if (kind == "clip" && line.find(" loop=yes") != std::string::npos) loops.insert(name);
  }
  return loops;
}

struct Tour {
  Engine& E;
  HeadlessDriver Driver;
  std::set<std::string> Loops = BakedLoops();
  double Played = 0;

  void Wait(double seconds) {
    // Rounds to the nearest frame: 0.4 s gives 24 frames. Played adds the frames really stepped,
    // not the seconds asked for.
    const int frames = static_cast<int>(seconds / FrameTime + 0.5);
    Driver.Step(frames);
    Played += frames * FrameTime;
  }

  // One sound of the list: a one-shot to its end, a loop for a few seconds.
  void Slot(SoundManager& sounds, int index) {
    const auto s = static_cast<SoundManager::SoundList>(index);
    AudioSource* src = sounds.SourceList[static_cast<size_t>(index)].Get();
    // An entry without a source or clip is passed over before the mark, so it leaves neither a
    // mark nor a pause.
    if (!src || !src->Clip()) return;
    const bool loops = Loops.count(std::string(SoundManager::SoundName(s))) > 0;
    // Waypoints play their chime backwards, as a flight does.
    const float pitch = s == SoundManager::SoundList::WaypointCollected ? -1.0f : 1.0f;
    AudioSystem::Mark(SoundManager::SoundName(s));
    sounds.PlaySound(s, pitch, 1, loops);
    // The menu music gets 8 seconds, other loops 3, and a one-shot the length of its clip.
    Wait(s == SoundManager::SoundList::MenuMusic ? 8.0 : loops ? LoopSeconds : src->Clip()->Length());
    sounds.StopSound(s);
    Wait(Gap);
  }

  // An aircraft's loop through a source of the tour's own, as the flight drives it.
  void Aircraft(const Ref<AudioSource>& from, const std::string& mark, bool wind) {
    // Only the clip and the output group are borrowed. Playing on a separate source keeps the
    // pitch and volume set here apart from those of the aircraft's own source.
    AudioSource* model = from.Get();
    if (!model || !model->Clip()) return;
    auto* src = E.GetScene().CreateObject("Tour " + mark)->AddComponent<AudioSource>();
    src->SetClip(model->Clip());
    src->SetOutputGroup(model->OutputGroup());
    src->SetLoop(true);
    src->SetVolume(wind ? 0.8f : 1.0f);
    AudioSystem::Mark(mark);
    src->Play();
    // 180 single frames instead of one long wait, because the wind gets a new random pitch on each
    // of them.
    for (int f = 0; f < static_cast<int>(LoopSeconds / FrameTime); ++f) {
      if (wind) src->SetPitch(Random::Shared().Range(0.9f, 1.2f));
      Wait(FrameTime);
    }
    src->Stop();
    Wait(Gap);
  }
};
}  // namespace

int RunSoundTour(const AppOptions& o) {
  Preferences::Install(std::make_unique<MemoryPreferenceStore>());
  GameContent content;
  std::string error;
  if (!LoadGameContent(o.ContentDir.empty() ? DefaultContentDirectory() : o.ContentDir, content, error)) {
    std::fprintf(stderr, "content could not be loaded: %s\n", error.c_str());
    Preferences::Install(nullptr);
    return 1;
  }
  RunReport report;
  int status = 0;
  {
    Engine engine;
    AddHeadlessSystems(engine);
    AudioRecording recording;
    const AudioRecordingDef def = AudioRecordingFrom(o);
    if (WantsRecording(def) && !recording.Start(engine, def, error)) {
      std::fprintf(stderr, "the sound could not be recorded: %s\n", error.c_str());
      Preferences::Install(nullptr);
      return 1;
    }
    RegisterScenes(engine, content);
    engine.LoadScene("scene_loader");
    Tour tour{engine, HeadlessDriver(engine, FrameTime)};
    // Gives the game up to 2000 frames, about 33 seconds of game time. The instance is tested
    // first because it may be null until the loader scene has created it.
    for (int f = 0; f < 2000 && !(GameManager::Instance && GameManager::Instance->HasFinishedStartupProcedure); ++f)
      tour.Driver.Step(1);
    SoundManager* sounds = SoundManager::Instance;
    if (!sounds || !GameManager::Instance->HasFinishedStartupProcedure) {
      std::fprintf(stderr, "the game did not start\n");
      status = 1;
    } else {
      // Silences the music that startup may have begun, so that it does not run under the other
      // sounds; Slot plays it again in its turn.
      sounds->StopSound(SoundManager::SoundList::MenuMusic);
      tour.Wait(Gap);
      for (int i = 0; i < SoundManager::SoundCount; ++i) tour.Slot(*sounds, i);
      const auto& aircraft = FlightManager::Instance->FlightHandlerList;
      for (size_t id = 0; id < aircraft.size(); ++id) {
        FlightHandler* fh = aircraft[id].Get();
        if (!fh) continue;
        char name[32];
        // The number is the index in the list, so a skipped empty entry leaves a gap in the
        // numbering: index 3 gives Engine_03 and Wind_03.
        std::snprintf(name, sizeof name, "Engine_%02zu", id);
        tour.Aircraft(fh->EngineSource, name, false);
        std::snprintf(name, sizeof name, "Wind_%02zu", id);
        tour.Aircraft(fh->WindSource, name, true);
      }
    }
    report.Values["tour_seconds"] = std::to_string(static_cast<int>(tour.Played));
    recording.Finish(report);
    engine.Shutdown();
  }
  Preferences::Install(nullptr);
  PrintReport(report);
  // A failed start decides the status first; otherwise a failure noted in the report turns it into
  // 1.
  return status != 0 ? status : report.Failure.empty() ? 0 : 1;
}

}  // namespace tv
