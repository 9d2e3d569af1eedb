#include "platform/audio/MixerCore.h"

#include <algorithm>
#include <cmath>

namespace tv {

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
  v->Params = params;
  if (restart) {
    v->Started = params.Generation;
    // A negative pitch plays the clip backwards from its end.
    v->Position = params.Pitch < 0 ? params.Clip->Frames() - 1 : 0;
    v->Active = true;
    v->Gain = TargetGain(*v, Rate(*v));  // starts at full level: clips begin at their own attack
  }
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
  double rate = static_cast<double>(v.Params.Pitch) * v.Params.Clip->Frequency() / sampleRate_;
  if (v.Params.Group == AudioMixer::Group::Effects) rate *= effectPitch_;
  return std::isfinite(rate) ? rate : 0.0;
}

float MixerCore::TargetGain(const Voice& v, double rate) const {
  // A stalled voice (rate 0) is silent; so is a stopped one, which fades out and then ends.
  if (!v.Params.Playing || rate == 0.0) return 0.0f;
  return v.Params.Volume * gains_[static_cast<int>(v.Params.Group)];
}

void MixerCore::Render(float* stereo, int frames) {
  std::fill(stereo, stereo + static_cast<size_t>(frames) * 2, 0.0f);
  for (Voice& v : voices_)
    if (v.Active) RenderVoice(v, stereo, frames);
}

void MixerCore::RenderVoice(Voice& v, float* out, int frames) {
  const AudioClip& clip = *v.Params.Clip;
  const int n = clip.Frames();
  const int channels = clip.Channels();
  const double rate = Rate(v);
  const float target = TargetGain(v, rate);
  const float ramp = 1.0f / RampFrames;
  const bool loop = v.Params.Loop;

  auto sample = [&](int frame, int channel) {
    if (frame >= n) frame = loop ? frame - n : n - 1;
    return clip.Sample(frame, channel);
  };

  for (int i = 0; i < frames; ++i) {
    if (v.Gain != target) v.Gain = v.Gain < target ? std::min(target, v.Gain + ramp) : std::max(target, v.Gain - ramp);
    if (v.Gain == 0.0f && target == 0.0f) {
      if (!v.Params.Playing) v.Active = false;  // a stop has faded out
      if (!v.Params.Playing || rate == 0.0) return;
    }
    if (v.Gain != 0.0f) {
      int i0 = static_cast<int>(std::floor(v.Position));
      float f = static_cast<float>(v.Position - i0);
      i0 = std::clamp(i0, 0, n - 1);
      float l = sample(i0, 0), r = channels > 1 ? sample(i0, 1) : l;
      if (f > 0.0f) {
        float l1 = sample(i0 + 1, 0), r1 = channels > 1 ? sample(i0 + 1, 1) : l1;
        l += (l1 - l) * f;
        r += (r1 - r) * f;
      }
      out[2 * i] += l * v.Gain;
      out[2 * i + 1] += r * v.Gain;
    }

    v.Position += rate;
    if (v.Position >= n || v.Position < 0) {
      if (loop) {
        v.Position = std::fmod(v.Position, static_cast<double>(n));
        if (v.Position < 0) v.Position += n;
      } else {
        v.Active = false;
        v.Finished = v.Params.Generation;
        return;
      }
    }
  }
}

}  // namespace tv
