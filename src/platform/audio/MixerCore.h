#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/audio/AudioBackend.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"

namespace tv {

// What the game wants one voice (one audio source) to do.
struct VoiceParams {
  std::shared_ptr<const AudioClip> Clip;
  uint32_t Generation = 0;  // grows with every Play; a new value restarts the clip
  bool Playing = false;
  bool Loop = false;
  float Volume = 1.0f;
  float Pitch = 1.0f;
  AudioMixer::Group Group = AudioMixer::Group::Master;
};

// The mixing itself: renders stereo float frames from the voices. It has no locks and no
// clock of its own; the audio system feeds it on one side and a backend pulls it on the other,
// never at the same time. Each voice goes into its group's bus, the buses into the master.
// Gain changes (volume, groups, the master, a stop, a stall at rate 0) glide over RampFrames so
// that nothing clicks.
class MixerCore {
 public:
  static constexpr int RampFrames = 128;

  explicit MixerCore(int sampleRate = 48000) : sampleRate_(sampleRate) {}
  int SampleRate() const { return sampleRate_; }
  void SetSampleRate(int rate) { sampleRate_ = rate > 0 ? rate : 48000; }

  // Linear gains by group: Master's scales the sum, the others their own bus.
  void SetGroups(const std::array<float, AudioMixer::GroupCount>& gains, float effectPitch);
  void SetVoice(uint64_t id, const VoiceParams& params);
  void RemoveVoice(uint64_t id);
  // The generation of the last play of this voice that ran to its end (0 if none).
  uint32_t FinishedGeneration(uint64_t id) const;
  // Voices producing sound or fading out.
  int ActiveVoices() const;

  // Overwrites frames × 2 floats (left, right).
  void Render(float* stereo, int frames) { Render(RenderTarget{.Master = stereo}, frames); }
  // The master and any stems asked for; without a master only moves time on (see Advance).
  void Render(const RenderTarget& target, int frames);
  // Moves every voice on by frames as rendering would (positions, ends, glides) without making
  // a sample: the cost of a frame is per voice, not per sample.
  void Advance(int frames);

 private:
  struct Voice {
    uint64_t Id = 0;
    VoiceParams Params;
    double Position = 0;  // in clip frames
    float Gain = 0;       // the gain applied now, gliding toward the target
    bool Active = false;
    uint32_t Started = 0;  // the generation now playing
    uint32_t Finished = 0;
  };
  Voice* Find(uint64_t id);
  const Voice* Find(uint64_t id) const;
  float TargetGain(const Voice& v, double rate) const;
  double Rate(const Voice& v) const;
  void RenderVoice(Voice& v, float* bus, int frames);
  void AdvanceVoice(Voice& v, int frames);
  // Past either end: wraps a loop, or ends the play. False when the voice ended.
  bool Wrap(Voice& v, int clipFrames);

  int sampleRate_;
  std::array<float, AudioMixer::GroupCount> gains_{1, 1, 1, 1};
  float masterGain_ = 1.0f;  // gliding toward gains_[Master]
  float effectPitch_ = 1.0f;
  std::vector<Voice> voices_;
  std::vector<float> buses_;  // one stereo bus per group, frames × 2 each
};

}  // namespace tv
