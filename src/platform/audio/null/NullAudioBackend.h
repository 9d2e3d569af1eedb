#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/AudioBackend.h"
#include "platform/audio/WavWriter.h"

namespace tv {

// Where an offline render goes. Empty paths are not written.
struct AudioRecordingDef {
  std::filesystem::path Master;    // the master output, stereo WAV
  std::filesystem::path StemsDir;  // Music.wav, Effects.wav, RadioChatter.wav: each group after its own gain
  std::filesystem::path Marks;     // one line "mark NAME SECONDS" per mark
};

// Output to nowhere, or to files.
class NullAudioBackend : public AudioBackend {
 public:
  enum class Modes {
    Advance,   // each frame moves the voices on by its real time without mixing (the headless game)
    OnDemand,  // nothing moves until a test pulls
    Record,    // each frame mixes its real time into the recording (offline rendering)
  };
  explicit NullAudioBackend(Modes mode = Modes::Advance) : mode_(mode) {}
  ~NullAudioBackend() override;

  bool Start(int requestedRate, RenderFn render) override;
  void Shutdown() override;
  int SampleRate() const override { return rate_; }
  const char* Name() const override { return "null"; }
  void Update(double realDelta) override;
  // Records "mark NAME SECONDS" at the output time reached so far (Record only).
  void Mark(std::string_view name) override;

  Modes Mode() const { return mode_; }
  void SetMode(Modes mode) { mode_ = mode; }
  // Opens the files and switches to Record; false with the reason when one cannot be made.
  bool StartRecording(const AudioRecordingDef& def, std::string* error);
  // Completes the files; false with the reason when writing failed.
  bool FinishRecording(std::string* error);

  // Mixes the next frames now and returns them (frames × 2 floats).
  const std::vector<float>& Pull(int frames);
  // Frames rendered (or moved on) since Start.
  int64_t FramesRendered() const { return rendered_; }
  double SecondsRendered() const { return static_cast<double>(rendered_) / rate_; }

 private:
  void Record(int frames);

  Modes mode_;
  int rate_ = 48000;
  RenderFn render_;
  std::vector<float> buffer_;
  double carry_ = 0;
  int64_t rendered_ = 0;

  WavWriter master_;
  std::array<WavWriter, 3> stems_;
  std::array<std::vector<float>, 3> stemBuffers_;
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> marks_{nullptr, &std::fclose};
  bool recording_ = false;
};

}  // namespace tv
