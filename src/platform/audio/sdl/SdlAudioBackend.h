#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>

#include "platform/audio/AudioBackend.h"
#include "platform/audio/AudioSystem.h"

namespace tv {

// Sound through SDL's audio device: SDL's callback thread pulls the mixer. Honours
// SDL_AUDIODRIVER; with CI set in the environment it defaults to SDL's dummy driver. The
// device opens paused and starts on the first frame, once the mixer knows its sample rate.
class SdlAudioBackend : public AudioBackend {
 public:
  SdlAudioBackend() = default;
  ~SdlAudioBackend() override;

  bool Start(int requestedRate, RenderFn render) override;
  void Shutdown() override;
  int SampleRate() const override { return rate_; }
  const char* Name() const override { return "sdl"; }
  void Update(double realDelta) override;

  // The desktop's audio: SDL when a device opens, otherwise (logged) the null backend that
  // keeps time, so a machine without sound still runs the game.
  static std::unique_ptr<AudioSystem> CreateAudioSystem(int requestedRate = AudioSystem::DefaultRate);

  // Blocks the device waited for too long: a gap of more than two blocks between calls, or a
  // block that took longer to mix than it lasts.
  int64_t Underruns() const { return underruns_.load(); }

 private:
  static void Callback(void* self, uint8_t* stream, int len);

  RenderFn render_;
  uint32_t device_ = 0;
  int rate_ = 0;
  bool initialised_ = false;
  bool running_ = false;
  double blockSeconds_ = 0;
  std::chrono::steady_clock::time_point lastCallback_{};
  std::atomic<int64_t> underruns_{0};
};

}  // namespace tv
