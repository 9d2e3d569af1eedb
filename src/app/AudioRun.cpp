/*
 * Records a headless run's sound to the files named in the options and reports what was written.
 * AudioRecordingFrom gathers the paths, and CheckStemsFolder can refuse the stems folder before
 * the run. Start then finds the engine's null audio output and begins recording, and Finish closes
 * the files and fills the report.
 */
#include "app/AudioRun.h"

#include <unistd.h>

#include <cstdio>

#include "app/AppOptions.h"
#include "app/GameRun.h"
#include "platform/audio/AudioSystem.h"
#include "platform/loop/Engine.h"

namespace tv {

AudioRecordingDef AudioRecordingFrom(const AppOptions& o) {
  return AudioRecordingDef{.Master = o.AudioOut, .StemsDir = o.AudioStems, .Marks = o.AudioMarks};
}

bool WantsRecording(const AudioRecordingDef& def) {
  return !def.Master.empty() || !def.StemsDir.empty() || !def.Marks.empty();
}

// Creates nothing. An existing path must be a writable folder; for a new one the parent is tested
// instead.
std::string CheckStemsFolder(const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (fs::exists(folder, ec)) {
    if (!fs::is_directory(folder, ec)) return folder.string() + " is not a folder";
    if (::access(folder.c_str(), W_OK) != 0) return "the folder " + folder.string() + " cannot be written";
    return "";
  }
  // Made when the run starts, inside a folder that must be there already.
  fs::path parent = folder.lexically_normal().parent_path();
  // A bare name such as "stems" has no parent part, so the current folder is tested.
  if (parent.empty()) parent = ".";
  if (!fs::is_directory(parent, ec)) return "the folder " + parent.string() + " does not exist";
  if (::access(parent.c_str(), W_OK) != 0) return "the folder " + parent.string() + " cannot be written";
  return "";
}

bool AudioRecording::Start(Engine& engine, const AudioRecordingDef& def, std::string& error) {
  AudioSystem* audio = engine.GetSystem<AudioSystem>();
  // Null both without an audio system and with a backend of another kind; the two cases share one
  // error.
  out_ = audio ? dynamic_cast<NullAudioBackend*>(audio->Backend()) : nullptr;
  if (!out_) {
    error = "sound can only be recorded from the headless run";
    return false;
  }
  def_ = def;
  if (!out_->StartRecording(def, &error)) {
    // Cleared so that Finish does nothing after a failed start.
    out_ = nullptr;
    return false;
  }
  return true;
}

void AudioRecording::Finish(RunReport& report) {
  if (!out_) return;
  std::string error;
  const bool ok = out_->FinishRecording(&error);
  auto& v = report.Values;
  if (!def_.Master.empty()) v["audio_out"] = def_.Master.string();
  if (!def_.StemsDir.empty()) v["audio_stems"] = def_.StemsDir.string();
  if (!def_.Marks.empty()) v["audio_marks"] = def_.Marks.string();
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%.3f", out_->SecondsRendered());
  v["audio_seconds"] = seconds;
  // An earlier failure of the run is kept, not replaced by this one.
  if (!ok && report.Failure.empty()) report.Failure = "the sound could not be written: " + error;
  out_ = nullptr;
}

}  // namespace tv
