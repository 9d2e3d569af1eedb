/*
 * Turns the voices' wishes into stereo blocks. Each active voice reads its clip at a fractional
 * position, steps it by a playback rate and adds the result to its group's bus; the buses are then
 * summed under a gliding master gain. Without a master buffer the same positions, gains and
 * endings move on a block at a time, sharing Rate, TargetGain and Wrap with the mixing path.
 */
#include "platform/audio/MixerCore.h"

#include <algorithm>
#include <cmath>

namespace tv {

namespace {
constexpr int MasterBus = static_cast<int>(AudioMixer::Group::Master);

// Moves by at most step and stops exactly on the target, which the equality tests on gains rely
// on. From 0.5 to 0 in steps of 1/128 takes 64 calls.
float Glide(float from, float to, float step) {
  return from < to ? std::min(to, from + step) : std::max(to, from - step);
}
}  // namespace

void MixerCore::SetGroups(const std::array<float, AudioMixer::GroupCount>& gains, float effectPitch) {
  gains_ = gains;
  effectPitch_ = effectPitch;
}

MixerCore::Voice* MixerCore::Find(uint64_t id) {
  for (Voice& v : voices_)
    if (v.Id == id) return &v;
  return nullptr;
}
const MixerCore::Voice* MixerCore::Find(uint64_t id) const {
  for (const Voice& v : voices_)
    if (v.Id == id) return &v;
  return nullptr;
}

void MixerCore::SetVoice(uint64_t id, const VoiceParams& params) {
  Voice* v = Find(id);
  if (!v) {
    voices_.push_back(Voice{});
    v = &voices_.back();
    v->Id = id;
  }
  // Only a new generation restarts: a late volume change must not replay a clip that ended.
  bool restart = params.Playing && params.Clip && params.Clip->Frames() > 0 && params.Generation != v->Started;
  // Stored before the restart below, since Rate and TargetGain read the voice's own parameters. A
  // stop changes nothing else here: the voice stays active so that rendering can fade it out.
  v->Params = params;
  if (restart) {
    v->Started = params.Generation;
    // A negative pitch plays the clip backwards from its end.
    v->Position = params.Pitch < 0 ? params.Clip->Frames() - 1 : 0;
    v->Active = true;
    v->Gain = TargetGain(*v, Rate(*v));  // starts at full level: clips begin at their own attack
  }
  // Losing the clip cuts the voice at once, with no fade, because rendering an active voice
  // dereferences its clip.
  if (!params.Clip) v->Active = false;
}

void MixerCore::RemoveVoice(uint64_t id) {
  std::erase_if(voices_, [id](const Voice& v) { return v.Id == id; });
}

uint32_t MixerCore::FinishedGeneration(uint64_t id) const {
  const Voice* v = Find(id);
  return v ? v->Finished : 0;
}

int MixerCore::ActiveVoices() const {
  return static_cast<int>(std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.Active; }));
}

double MixerCore::Rate(const Voice& v) const {
  if (!v.Params.Clip) return 0;
  // Clip frames per output frame: a 44100 Hz clip at pitch 2 on a 48000 Hz output steps by 1.8375.
  double rate = static_cast<double>(v.Params.Pitch) * v.Params.Clip->Frequency() / sampleRate_;
  if (v.Params.Group == AudioMixer::Group::Effects) rate *= effectPitch_;
  return std::isfinite(rate) ? rate : 0.0;
}

float MixerCore::TargetGain(const Voice& v, double rate) const {
  // A stalled voice (rate 0) is silent; so is a stopped one, which fades out and then ends.
  if (!v.Params.Playing || rate == 0.0) return 0.0f;
  const int group = static_cast<int>(v.Params.Group);
  // Master's own gain is applied to the sum of the buses, once.
  return v.Params.Volume * (group == MasterBus ? 1.0f : gains_[group]);
}

void MixerCore::Render(const RenderTarget& target, int frames) {
  if (frames <= 0) return;
  if (!target.Master) {
    Advance(frames);
    return;
  }
  const size_t busSize = static_cast<size_t>(frames) * 2;
  // Buses lie one after another and must start at zero, since voices add into them. For 256 frames
  // a bus is 512 floats, so Effects (group 2) begins at 1024.
  buses_.assign(busSize * AudioMixer::GroupCount, 0.0f);
  for (Voice& v : voices_)
    if (v.Active) RenderVoice(v, buses_.data() + busSize * static_cast<size_t>(v.Params.Group), frames);

  const float ramp = 1.0f / RampFrames;
  const float masterTarget = gains_[MasterBus];
  float* out = target.Master;
  for (int i = 0; i < frames; ++i) {
    // Stepped once per frame, outside the channel loop, so left and right share one gain.
    masterGain_ = Glide(masterGain_, masterTarget, ramp);
    for (int c = 0; c < 2; ++c) {
      const size_t k = static_cast<size_t>(2 * i + c);
      float sum = 0;
      for (int g = 0; g < AudioMixer::GroupCount; ++g) sum += buses_[busSize * g + k];
      out[k] = sum * masterGain_;
    }
  }
  for (int g = 0; g < AudioMixer::GroupCount; ++g)
    if (float* stem = target.Groups[g]) std::copy_n(buses_.data() + busSize * g, busSize, stem);
}

bool MixerCore::Wrap(Voice& v, int n) {
  if (v.Position < n && v.Position >= 0) return true;
  if (v.Params.Loop) {
    // fmod copes with jumps longer than the clip but keeps the sign, hence the next line. With 100
    // frames, 250 becomes 50, and -30 stays -30 and then becomes 70.
    v.Position = std::fmod(v.Position, static_cast<double>(n));
    if (v.Position < 0) v.Position += n;
    return true;
  }
  v.Active = false;
  // Set here alone, so a stop that fades to silence does not report the play as finished.
  v.Finished = v.Params.Generation;
  return false;
}

void MixerCore::RenderVoice(Voice& v, float* out, int frames) {
  const AudioClip& clip = *v.Params.Clip;
  const int n = clip.Frames();
  const int channels = clip.Channels();
  const float* samples = clip.Samples().data();
  const double rate = Rate(v);
  const float target = TargetGain(v, rate);
  const float ramp = 1.0f / RampFrames;
  const bool loop = v.Params.Loop;

  auto at = [&](int frame, int channel) {
    // Interpolation at the last frame needs one more sample: a loop takes it from its start so the
    // seam is smooth, while a one-shot repeats its last frame.
    if (frame >= n) frame = loop ? frame - n : n - 1;
    return samples[static_cast<size_t>(frame) * channels + channel];
  };

  for (int i = 0; i < frames; ++i) {
    if (v.Gain != target) v.Gain = Glide(v.Gain, target, ramp);
    if (v.Gain == 0.0f && target == 0.0f) {
      if (!v.Params.Playing) v.Active = false;  // a stop has faded out
      // A voice stalled at rate 0 leaves early but stays active with its position kept, so it
      // resumes there when the rate returns. A voice muted by volume goes on instead, and so still
      // reaches its end.
      if (!v.Params.Playing || rate == 0.0) return;
    }
    if (v.Gain != 0.0f) {
      int i0 = static_cast<int>(std::floor(v.Position));
      float f = static_cast<float>(v.Position - i0);
      i0 = std::clamp(i0, 0, n - 1);
      float l = at(i0, 0), r = channels > 1 ? at(i0, 1) : l;
      // Position 10.25 mixes three quarters of frame 10 with one quarter of frame 11.
      if (f > 0.0f) {
        float l1 = at(i0 + 1, 0), r1 = channels > 1 ? at(i0 + 1, 1) : l1;
        l += (l1 - l) * f;
        r += (r1 - r) * f;
      }
      out[2 * i] += l * v.Gain;
      out[2 * i + 1] += r * v.Gain;
    }
    v.Position += rate;
    if (!Wrap(v, n)) return;
  }
}

void MixerCore::Advance(int frames) {
  if (frames <= 0) return;
  // One step covers the whole block: 64 frames may move the gain by 0.5, as 64 single steps of
  // 1/128 would.
  masterGain_ = Glide(masterGain_, gains_[MasterBus], static_cast<float>(frames) / RampFrames);
  for (Voice& v : voices_)
    if (v.Active) AdvanceVoice(v, frames);
}

void MixerCore::AdvanceVoice(Voice& v, int frames) {
  const double rate = Rate(v);
  v.Gain = Glide(v.Gain, TargetGain(v, rate), static_cast<float>(frames) / RampFrames);
  // The fade has to reach zero before a stopped voice is dropped, so a stop may take several short
  // blocks.
  if (!v.Params.Playing && v.Gain == 0.0f) {
    v.Active = false;
    return;
  }
  // The block is a single jump that may pass a loop's end several times; Wrap folds it back or
  // ends a one-shot.
  v.Position += rate * frames;
  Wrap(v, v.Params.Clip->Frames());
}

}  // namespace tv
