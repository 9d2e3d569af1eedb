#pragma once
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include "platform/audio/AudioBackend.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/MixerCore.h"
#include "platform/loop/Engine.h"

namespace tv {

// Runs the game's sound: once per frame (in the render phase) it hands the mixer parameters
// and every changed source to the mixing core and reads back which one-shots have ended. The
// backend pulls the core from its own thread; the two sides meet under a mutex held only for
// the hand-over and for one render block, so game code never waits on the audio thread.
class AudioSystem : public EngineSystem {
 public:
  static constexpr int DefaultRate = 48000;

  // Starts the backend; if it has no device the system logs it and carries on silently,
  // still advancing the voices on real time so that playing states end as they should.
  explicit AudioSystem(std::unique_ptr<AudioBackend> backend, int requestedRate = DefaultRate);
  ~AudioSystem() override;

  AudioMixer& Mixer() { return mixer_; }
  const AudioMixer& Mixer() const { return mixer_; }
  // The running engine's mixer, or null without an audio system.
  static AudioMixer* CurrentMixer();

  int SampleRate() const { return core_.SampleRate(); }
  AudioBackend* Backend() const { return backend_.get(); }
  bool HasDevice() const { return started_; }
  const char* BackendName() const;
  int ActiveVoices() const;

  // Names the present moment of the output of the running engine's audio, for a backend that
  // records it (the offline render's marks); does nothing otherwise.
  static void Mark(std::string_view name);

  // Hands pending changes to the core now (the render phase does it every frame).
  void Sync(Engine& engine);
  void Render(Engine& engine) override;

 private:
  void RenderLocked(const RenderTarget& target, int frames);

  std::unique_ptr<AudioBackend> backend_;
  bool started_ = false;
  AudioMixer mixer_;
  unsigned pushedMixer_ = 0;
  mutable std::mutex mutex_;
  MixerCore core_;
  double silentCarry_ = 0;
};

}  // namespace tv
