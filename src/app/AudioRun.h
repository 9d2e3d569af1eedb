#pragma once
#include <filesystem>
#include <string>

#include "platform/audio/null/NullAudioBackend.h"

namespace tv {

class Engine;
struct AppOptions;
struct RunReport;

// The offline render a headless run was asked for (--audio-out, --audio-stems, --audio-marks).
AudioRecordingDef AudioRecordingFrom(const AppOptions& options);
bool WantsRecording(const AudioRecordingDef& def);

// Before anything runs: why the stems folder cannot be used, or "".
std::string CheckStemsFolder(const std::filesystem::path& folder);

// Records the engine's null audio output for as long as it lives; the report says what was written.
class AudioRecording {
 public:
  // False with the reason when the engine has no null output or a file cannot be made.
  bool Start(Engine& engine, const AudioRecordingDef& def, std::string& error);
  // Completes the files and adds audio_out/audio_seconds lines (or the failure) to the report.
  void Finish(RunReport& report);

 private:
  NullAudioBackend* out_ = nullptr;
  AudioRecordingDef def_;
};

}  // namespace tv
