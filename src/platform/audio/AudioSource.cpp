/*
 * Records on the main thread what the game wants from one sound; nothing here touches the mixing
 * core. Setters and commands raise a version when something changes, and AudioSystem::Sync copies
 * the state across when it sees a new one. A source enters the live list at its first Play and on
 * leaving queues its voice id for removal.
 */
#include "platform/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/Mathf.h"
#include "platform/scene/GameObject.h"

namespace tv {

namespace {
// Main thread only, like every component.
std::vector<AudioSource*>& Live() {
  static std::vector<AudioSource*> list;
  return list;
}
std::vector<uint64_t>& Removed() {
  static std::vector<uint64_t> list;
  return list;
}
uint64_t gNextVoice = 1;
}  // namespace

const std::vector<AudioSource*>& AudioSource::All() { return Live(); }

std::vector<uint64_t> AudioSource::TakeRemovedVoices() {
  std::vector<uint64_t> out;
  // The swap empties the queue, so each id is handed out once.
  out.swap(Removed());
  return out;
}

void AudioSource::Play() {
  if (!registered_) {
    // Registration precedes the checks below, so even a refused Play gives the source its id and
    // place in the list.
    voiceId_ = gNextVoice++;
    Live().push_back(this);
    registered_ = true;
  }
  if (IsBeingDestroyed() || !GetGameObject().ActiveInHierarchy() || !Enabled()) {
    Log::Warning("Cannot play a disabled audio source on \"" + GetGameObject().Name() + "\"");
    return;
  }
  if (!clip_) {
    Log::Warning("Audio source on \"" + GetGameObject().Name() + "\" has no clip to play");
    return;
  }
  playing_ = true;
  // The new generation is what makes the core start over when the source is already playing.
  ++generation_;
  Touch();
}

void AudioSource::Stop() {
  if (!playing_) return;
  playing_ = false;
  Touch();
}

void AudioSource::SetClip(std::shared_ptr<const AudioClip> clip) {
  if (clip == clip_) return;
  Stop();
  clip_ = std::move(clip);
  Touch();
}

void AudioSource::SetLoop(bool loop) {
  if (loop == loop_) return;
  loop_ = loop;
  Touch();
}

void AudioSource::SetVolume(float volume) {
  // NaN never equals itself, so storing it would count as a change on every call.
  float v = std::isfinite(volume) ? Mathf::Clamp01(volume) : 0.0f;
  if (v == volume_) return;
  volume_ = v;
  Touch();
}

void AudioSource::SetPitch(float pitch) {
  // A broken value stalls the voice rather than poisoning the mix.
  float p = std::isfinite(pitch) ? Mathf::Clamp(pitch, -AudioMixer::MaxPitch, AudioMixer::MaxPitch) : 0.0f;
  if (p == pitch_) return;
  pitch_ = p;
  Touch();
}

void AudioSource::SetOutputGroup(AudioMixer::Group group) {
  if (group == group_) return;
  group_ = group;
  Touch();
}

void AudioSource::OnActivate() {
  // Testing the clip here spares an empty source the warning Play would log.
  if (PlayOnAwake && clip_) Play();
}

void AudioSource::OnDeactivate() { Stop(); }

void AudioSource::OnDestroy() { Unregister(); }

AudioSource::~AudioSource() { Unregister(); }

void AudioSource::Unregister() {
  // OnDestroy and the destructor both come here; the flag keeps the id from being queued twice.
  if (!registered_) return;
  registered_ = false;
  std::erase(Live(), this);
  Removed().push_back(voiceId_);
}

}  // namespace tv
