#include "ui/SoundManager.h"

#include "persistence/SaveDataManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Mathf.h"
#include "platform/core/Random.h"
#include "platform/loop/Time.h"

namespace tv {

namespace {
bool Valid(SoundManager::SoundList s) {
  const int i = static_cast<int>(s);
  return i >= 0 && i < SoundManager::SoundCount;
}
size_t Index(SoundManager::SoundList s) { return static_cast<size_t>(s); }
}  // namespace

void SoundManager::Set(const std::string& name, float value) {
  MixerValues[name] = value;
  if (SetMixerFloat) SetMixerFloat(name, value);
}

void SoundManager::UpdateSettings() {
  if (!SaveDataManager::Instance) return;
  const SettingsStore& s = SaveDataManager::Instance->PlayerSettings;
  auto group = [](bool enabled, float volume) { return enabled && volume > 0 ? -20.0f + 20.0f * volume : -80.0f; };
  Set("MasterVolume", s.SoundEnabled ? 0.0f : -80.0f);
  Set("MusicVolume", group(s.SoundMusicEnabled, s.SoundMusicVolume));
  Set("EffectVolume", group(s.SoundEffectsEnabled, s.SoundEffectsVolume));
  Set("RadioChatterVolume", group(s.RadioChatterEnabled, s.RadioChatterVolume));
}

void SoundManager::TempMuteSound() { Set("MasterVolume", -80.0f); }

void SoundManager::TempUnmuteSound() {
  bool on = SaveDataManager::Instance ? SaveDataManager::Instance->PlayerSettings.SoundEnabled : true;
  Set("MasterVolume", on ? 0.0f : -80.0f);
}

void SoundManager::OnFrame() { Set("EffectPitch", Time::TimeScale()); }

AudioSource* SoundManager::Source(SoundList s) const {
  const size_t i = Index(s);
  return i < SourceList.size() ? SourceList[i].Get() : nullptr;
}

void SoundManager::PlaySound(SoundList sound, float Pitch, float Volume, bool Loop) {
  if (!Valid(sound)) return;
  WantedFadeDirection[Index(sound)] = Directions::None;
  if (AudioSource* src = Source(sound)) {
    src->SetLoop(Loop);
    src->SetPitch(Pitch);
    src->SetVolume(Volume);
    src->Play();
  } else if (PlaySource) {
    PlaySource(sound, Pitch, Volume, Loop);
  }
  requested_[Index(sound)] = {true, Mathf::Clamp01(Volume)};
}

void SoundManager::StopSound(SoundList sound) {
  if (!Valid(sound)) return;
  WantedFadeDirection[Index(sound)] = Directions::None;
  if (AudioSource* src = Source(sound))
    src->Stop();
  else if (StopSource)
    StopSource(sound);
  requested_[Index(sound)].Playing = false;
}

void SoundManager::AdjustSound(SoundList sound, float, float Volume) {
  if (!Valid(sound)) return;
  if (AudioSource* src = Source(sound)) src->SetVolume(Volume);
  requested_[Index(sound)].Volume = Mathf::Clamp01(Volume);
}

bool SoundManager::IsSoundPlaying(SoundList sound) const {
  if (!Valid(sound)) return false;
  if (AudioSource* src = Source(sound)) return src->IsPlaying();
  return requested_[Index(sound)].Playing;
}

float SoundManager::SoundVolume(SoundList sound) const {
  if (!Valid(sound)) return 0;
  if (AudioSource* src = Source(sound)) return src->Volume();
  return requested_[Index(sound)].Volume;
}

SoundManager::Directions SoundManager::GetWantedFadeDirection(SoundList sound) const {
  return Valid(sound) ? WantedFadeDirection[Index(sound)] : Directions::None;
}

void SoundManager::FadeInAudio(SoundList sound, float Pitch, float, bool Loop) {
  if (!Valid(sound)) return;
  if (!IsSoundPlaying(sound)) {
    // Without its own source a sound cannot be faded: it simply plays.
    const bool fadable = Source(sound) != nullptr;
    PlaySound(sound, Pitch, fadable ? 0.0f : 1.0f, Loop);
  }
  WantedFadeDirection[Index(sound)] = Directions::In;
  StartTask(Fade(sound, Directions::In, false));
}

void SoundManager::FadeOutAudio(SoundList sound, bool StopWhenDone) {
  if (!Valid(sound) || !IsSoundPlaying(sound)) return;
  WantedFadeDirection[Index(sound)] = Directions::Out;
  StartTask(Fade(sound, Directions::Out, StopWhenDone));
}

Task SoundManager::Fade(SoundList sound, Directions direction, bool stopWhenDone) {
  const bool in = direction == Directions::In;
  // A later fade, play or stop of the same sound changes the wanted direction, which ends this one.
  for (;;) {
    if (WantedFadeDirection[Index(sound)] != direction) co_return;
    float v = SoundVolume(sound);
    if (in ? v >= 1 : v <= 0) break;
    const float step = 0.3f * Time::UnscaledDeltaTime();
    AdjustSound(sound, 1, Mathf::Clamp01(in ? v + step : v - step));
    // Without a source the volume cannot move: finish at once.
    if (!Source(sound)) AdjustSound(sound, 1, in ? 1.0f : 0.0f);
    co_await NextFrame{};
  }
  if (WantedFadeDirection[Index(sound)] != direction) co_return;
  if (!in && stopWhenDone) StopSound(sound);
  WantedFadeDirection[Index(sound)] = Directions::None;
}

void SoundManager::PlayChatter() {
  const bool wanted = SaveDataManager::Instance ? SaveDataManager::Instance->PlayerSettings.RadioChatterEnabled : true;
  if (!wanted) return;
  const int pick = Random::Shared().Range(0, 10);
  PlaySound(static_cast<SoundList>(static_cast<int>(SoundList::RadioChatter1) + pick), 1, 1, false);
}

void SoundManager::StopChatter() {
  for (int i = 0; i < 10; ++i) StopSound(static_cast<SoundList>(static_cast<int>(SoundList::RadioChatter1) + i));
}

}  // namespace tv
