#pragma once
#include <cstdint>
#include <vector>

#include "platform/audio/AudioBackend.h"

namespace tv {

// Output to nowhere. With AutoAdvance it renders as much sound as each frame's real time
// covers (the headless game: sources end on time); without, nothing moves until a test pulls.
class NullAudioBackend : public AudioBackend {
 public:
  explicit NullAudioBackend(bool autoAdvance = true) : autoAdvance_(autoAdvance) {}

  bool Start(int requestedRate, RenderFn render) override;
  void Shutdown() override { render_ = nullptr; }
  int SampleRate() const override { return rate_; }
  const char* Name() const override { return "null"; }
  void Update(double realDelta) override;

  // Mixes the next frames now and returns them (frames × 2 floats).
  const std::vector<float>& Pull(int frames);
  // Frames rendered since Start.
  int64_t FramesRendered() const { return rendered_; }

 private:
  bool autoAdvance_;
  int rate_ = 48000;
  RenderFn render_;
  std::vector<float> buffer_;
  double carry_ = 0;
  int64_t rendered_ = 0;
};

}  // namespace tv
