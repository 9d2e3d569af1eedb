/*
 * Joins the game's sources and mixer to the mixing core, with one mutex guarding the core between
 * the main thread and the backend's. Each frame Sync pushes removals, group gains and changed
 * sources, then reads back finished plays; after that the backend is updated. Without a device,
 * Render itself moves the core on by elapsed time.
 */
#include "platform/audio/AudioSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"

namespace tv {

AudioSystem::AudioSystem(std::unique_ptr<AudioBackend> backend, int requestedRate)
    : backend_(std::move(backend)), core_(requestedRate) {
  if (backend_) {
    // The callback may fire as soon as Start runs, so this sits in the constructor body, where
    // mutex_ and core_ already exist. The backend may settle on another rate than requested, hence
    // the update under the lock.
    started_ = backend_->Start(requestedRate,
                               [this](const RenderTarget& target, int frames) { RenderLocked(target, frames); });
    if (started_) {
      std::lock_guard lock(mutex_);
      core_.SetSampleRate(backend_->SampleRate());
    }
  }
  if (!started_) Log::Warning("Audio: no output device; playing silently");
}

AudioSystem::~AudioSystem() {
  // The backend's thread must be gone before the core it renders from.
  if (backend_ && started_) backend_->Shutdown();
}

AudioMixer* AudioSystem::CurrentMixer() {
  Engine* e = Engine::CurrentOrNull();
  AudioSystem* s = e ? e->GetSystem<AudioSystem>() : nullptr;
  return s ? &s->Mixer() : nullptr;
}

const char* AudioSystem::BackendName() const { return started_ ? backend_->Name() : "silent"; }

int AudioSystem::ActiveVoices() const {
  std::lock_guard lock(mutex_);
  return core_.ActiveVoices();
}

void AudioSystem::RenderLocked(const RenderTarget& target, int frames) {
  std::lock_guard lock(mutex_);
  core_.Render(target, frames);
}

void AudioSystem::Mark(std::string_view name) {
  Engine* e = Engine::CurrentOrNull();
  AudioSystem* s = e ? e->GetSystem<AudioSystem>() : nullptr;
  if (s && s->started_) s->backend_->Mark(name);
}

void AudioSystem::Sync(Engine& engine) {
  Scene* scene = &engine.GetScene();
  std::vector<uint64_t> removed = AudioSource::TakeRemovedVoices();
  std::lock_guard lock(mutex_);
  for (uint64_t id : removed) core_.RemoveVoice(id);
  // pushedMixer_ starts at 0 and the mixer's version at 1, so the first Sync pushes the gains.
  if (pushedMixer_ != mixer_.Version()) {
    std::array<float, AudioMixer::GroupCount> gains{};
    // Own gains, because the core applies Master to the summed buses. GroupGain would count it
    // twice: a Master of 0.5 would come out as 0.25.
    for (int g = 0; g < AudioMixer::GroupCount; ++g) gains[g] = mixer_.OwnGain(static_cast<AudioMixer::Group>(g));
    core_.SetGroups(gains, mixer_.EffectPitch());
    pushedMixer_ = mixer_.Version();
  }
  for (AudioSource* s : AudioSource::All()) {
    // A source of another scene keeps its unsent version, so its changes wait until that scene is
    // the engine's.
    if (&s->GetScene() != scene) continue;
    // Disabling the component silences it as deactivating the object does.
    if (s->playing_ && !s->IsActiveAndEnabled()) s->Stop();
    if (s->pushedVersion_ != s->version_) {
      VoiceParams p;
      p.Clip = s->clip_;
      p.Generation = s->generation_;
      p.Playing = s->playing_;
      p.Loop = s->loop_;
      p.Volume = s->volume_;
      p.Pitch = s->pitch_;
      p.Group = s->group_;
      core_.SetVoice(s->voiceId_, p);
      s->pushedVersion_ = s->version_;
    }
    // Matching generations keeps the end of play 3 from clearing play 4 when the game has already
    // restarted the source.
    if (s->playing_ && core_.FinishedGeneration(s->voiceId_) == s->generation_) s->playing_ = false;
  }
}

void AudioSystem::Render(Engine& engine) {
  Sync(engine);
  double dt = engine.GetTime().RealDelta;
  if (started_) {
    backend_->Update(dt);
    return;
  }
  // No device: move the voices on without mixing, so one-shots still end on time.
  silentCarry_ += std::clamp(dt, 0.0, 1.0) * core_.SampleRate();
  int frames = static_cast<int>(silentCarry_);
  silentCarry_ -= frames;
  // An empty target has no master buffer, which makes the core advance instead of mix.
  if (frames > 0) RenderLocked(RenderTarget{}, frames);
}

}  // namespace tv
