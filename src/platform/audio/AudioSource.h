#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/scene/Component.h"

namespace tv {

// Plays one clip into a mixer group. Commands take effect on the mixing thread at the end of
// the frame; IsPlaying turns false in the frame after a one-shot has run out. A source whose
// object is deactivated stops.
class AudioSource : public Component {
 public:
  // Starts the clip from its beginning (its end when the pitch is negative).
  void Play();
  void Stop();
  bool IsPlaying() const { return playing_; }

  const std::shared_ptr<const AudioClip>& Clip() const { return clip_; }
  // Changing the clip stops the source.
  void SetClip(std::shared_ptr<const AudioClip> clip);
  bool Loop() const { return loop_; }
  void SetLoop(bool loop);
  float Volume() const { return volume_; }
  void SetVolume(float volume);  // clamped to 0..1
  // Playback rate: 1 normal, 2 an octave up, negative plays backwards, 0 is silent.
  float Pitch() const { return pitch_; }
  void SetPitch(float pitch);
  AudioMixer::Group OutputGroup() const { return group_; }
  void SetOutputGroup(AudioMixer::Group group);
  // Starts playing whenever the object becomes active.
  bool PlayOnAwake = false;

  void OnActivate() override;
  void OnDeactivate() override;
  void OnDestroy() override;
  ~AudioSource() override;

  // For the audio system: every live source, and the voices of sources that went away.
  static const std::vector<AudioSource*>& All();
  static std::vector<uint64_t> TakeRemovedVoices();
  uint64_t VoiceId() const { return voiceId_; }

 private:
  friend class AudioSystem;
  void Unregister();
  void Touch() { ++version_; }

  std::shared_ptr<const AudioClip> clip_;
  bool loop_ = false;
  float volume_ = 1.0f;
  float pitch_ = 1.0f;
  AudioMixer::Group group_ = AudioMixer::Group::Master;
  bool playing_ = false;
  uint32_t generation_ = 0;
  uint64_t version_ = 1;        // grows on every change the mixer must hear of
  uint64_t pushedVersion_ = 0;  // what the audio system last sent
  uint64_t voiceId_ = 0;
  bool registered_ = false;
};

}  // namespace tv
