/*
 * Plays sounds by using the SoundList value as an index into the scene's audio sources, and turns
 * the stored settings into mixer levels. Each sound also has a wanted fade direction and a task
 * handle at the same index. Starting, stopping or fading a sound first ends its running fade
 * through EndFade, so two fades do not pull at one source. Volumes set here belong to the source,
 * while the settings act on the mixer groups.
 */
#include "ui/SoundManager.h"

#include <algorithm>
#include <string>

#include "persistence/SaveDataManager.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/core/Mathf.h"
#include "platform/core/Random.h"
#include "platform/loop/Time.h"

namespace tv {

namespace {
// Guards the tables of SoundCount entries against a value cast from a number: 53 is the last one
// accepted.
bool Valid(SoundManager::SoundList s) {
  const int i = static_cast<int>(s);
  return i >= 0 && i < SoundManager::SoundCount;
}
size_t Index(SoundManager::SoundList s) { return static_cast<size_t>(s); }

// A volume slider maps onto -20 .. 0 dB; a switched-off group or a slider at 0 is silence.
float GroupLevel(bool enabled, float volume) { return enabled && volume > 0 ? -20.0f + 20.0f * volume : -80.0f; }

const SettingsStore* StoredSettings() {
  return SaveDataManager::Instance ? &SaveDataManager::Instance->PlayerSettings : nullptr;
}
}  // namespace

std::string_view SoundManager::SoundName(SoundList sound) {
  return Valid(sound) ? SoundNames[Index(sound)] : std::string_view("?");
}

void SoundManager::SetMixer(std::string_view name, float value) {
  if (!MainAudioMixer) {
    // Logged once only, since OnFrame comes through here every frame.
    if (!reportedNoMixer_) Log::Error("SoundManager.MainAudioMixer is not set: sound levels are not applied");
    reportedNoMixer_ = true;
    return;
  }
  MainAudioMixer->SetFloat(name, value);
}

// Silent until start-up applies the stored settings: a player who switched sound off must not
// hear the first moments of the menu music.
void SoundManager::OnActivate() {
  if (MainAudioMixer) MainAudioMixer->SetFloat("MasterVolume", -80.0f);
}

void SoundManager::UpdateSettings() {
  const SettingsStore* s = StoredSettings();
  if (!s) {
    Log::Warning("SoundManager.UpdateSettings: no save store, the mixer keeps its levels");
    return;
  }
  SetMixer("MasterVolume", s->SoundEnabled ? 0.0f : -80.0f);
  // A slider at 0.5 gives -20 + 20 * 0.5 = -10 dB, and one at 1 gives 0 dB.
  SetMixer("MusicVolume", GroupLevel(s->SoundMusicEnabled, s->SoundMusicVolume));
  SetMixer("EffectVolume", GroupLevel(s->SoundEffectsEnabled, s->SoundEffectsVolume));
  SetMixer("RadioChatterVolume", GroupLevel(s->RadioChatterEnabled, s->RadioChatterVolume));
}

// Touches the master level alone, so the group levels and the stored settings stay as they were
// for the unmute.
void SoundManager::TempMuteSound() { SetMixer("MasterVolume", -80.0f); }

void SoundManager::TempUnmuteSound() {
  const SettingsStore* s = StoredSettings();
  // Without a save store the sound comes back on, whereas UpdateSettings leaves the levels alone
  // in that case.
  SetMixer("MasterVolume", !s || s->SoundEnabled ? 0.0f : -80.0f);
}

// Effects follow the game's speed: twice as fast at double speed, standing still while paused.
void SoundManager::OnFrame() { SetMixer("EffectPitch", Time::TimeScale()); }

AudioSource* SoundManager::Source(SoundList sound) const {
  const int i = static_cast<int>(sound);
  AudioSource* src = i >= 0 && static_cast<size_t>(i) < SourceList.size() ? SourceList[Index(sound)].Get() : nullptr;
  // Each value is reported once. The list of reported values is mutable because const queries such
  // as IsSoundPlaying also land here.
  if (!src && std::find(reportedMissing_.begin(), reportedMissing_.end(), i) == reportedMissing_.end()) {
    reportedMissing_.push_back(i);
    Log::Error("SoundManager.SourceList has no audio source for sound " + std::to_string(i) + " (" +
               std::string(SoundName(sound)) + "; the list holds " + std::to_string(SourceList.size()) +
               "): it stays silent");
  }
  return src;
}

// Indexes the per-sound tables unchecked, so callers must have tested the sound with Valid.
void SoundManager::EndFade(SoundList sound) {
  // One fade per source: whatever changes the source next ends the running one.
  WantedFadeDirection[Index(sound)] = Directions::None;
  if (fades_[Index(sound)]) StopTask(fades_[Index(sound)]);
  fades_[Index(sound)] = {};
}

void SoundManager::PlaySound(SoundList sound, float Pitch, float Volume, bool Loop) {
  AudioSource* src = Source(sound);
  // Source checks only against the length of SourceList, which the scene sets; Valid is what
  // protects the per-sound tables.
  if (!src || !Valid(sound)) return;
  EndFade(sound);
  src->SetLoop(Loop);
  src->SetPitch(Pitch);
  src->SetVolume(Volume);
  src->Play();
}

void SoundManager::StopSound(SoundList sound) {
  AudioSource* src = Source(sound);
  if (!src || !Valid(sound)) return;
  EndFade(sound);
  src->Stop();
}

// The pitch is ignored. A running fade is not ended, because Fade sets its own steps through here;
// a volume set from elsewhere during a fade becomes the point it continues from.
void SoundManager::AdjustSound(SoundList sound, float, float Volume) {
  if (AudioSource* src = Source(sound)) src->SetVolume(Volume);
}

bool SoundManager::IsSoundPlaying(SoundList sound) const {
  AudioSource* src = Source(sound);
  return src && src->IsPlaying();
}

float SoundManager::SoundVolume(SoundList sound) const {
  AudioSource* src = Source(sound);
  return src ? src->Volume() : 0.0f;
}

SoundManager::Directions SoundManager::GetWantedFadeDirection(SoundList sound) const {
  return Valid(sound) ? WantedFadeDirection[Index(sound)] : Directions::None;
}

// A silent source is started at volume 0. One that is already playing keeps its pitch and loop
// setting and rises from its present volume. The Volume argument is unused: the fade always heads
// for 1.
void SoundManager::FadeInAudio(SoundList sound, float Pitch, float, bool Loop) {
  AudioSource* src = Source(sound);
  if (!src || !Valid(sound)) return;
  if (!src->IsPlaying()) PlaySound(sound, Pitch, 0.0f, Loop);
  EndFade(sound);
  WantedFadeDirection[Index(sound)] = Directions::In;
  fades_[Index(sound)] = StartTask(Fade(sound, Directions::In, false));
}

void SoundManager::FadeOutAudio(SoundList sound, bool StopWhenDone) {
  AudioSource* src = Source(sound);
  // A source that is not playing is left alone, even when StopWhenDone is set.
  if (!src || !Valid(sound) || !src->IsPlaying()) return;
  EndFade(sound);
  WantedFadeDirection[Index(sound)] = Directions::Out;
  fades_[Index(sound)] = StartTask(Fade(sound, Directions::Out, StopWhenDone));
}

// Moves the volume a little each frame until it reaches the end. A frame of 0.02 s gives a step of
// 0.3 * 0.02 = 0.006, so fading out from 0.5 takes about 1.7 s. Clamping makes the volume land
// exactly on 0 or 1, which the end test relies on.
Task SoundManager::Fade(SoundList sound, Directions direction, bool stopWhenDone) {
  const bool in = direction == Directions::In;
  for (;;) {
    // Tested again after each wait, so a fade whose direction was changed or cleared leaves the
    // volume alone.
    if (WantedFadeDirection[Index(sound)] != direction) co_return;
    AudioSource* src = Source(sound);
    if (!src) co_return;
    const float v = src->Volume();
    if (in ? v >= 1 : v <= 0) break;
    // Real time, so that fades run on while the game is paused.
    const float step = FadeSpeed * Time::UnscaledDeltaTime();
    AdjustSound(sound, 1, Mathf::Clamp01(in ? v + step : v - step));
    co_await NextFrame{};
  }
  if (WantedFadeDirection[Index(sound)] != direction) co_return;
  // The task drops its own handle, so a later EndFade does not try to stop a fade that has already
  // ended.
  fades_[Index(sound)] = {};
  WantedFadeDirection[Index(sound)] = Directions::None;
  if (!in && stopWhenDone)
    if (AudioSource* src = Source(sound)) src->Stop();
}

void SoundManager::PlayChatter() {
  const SettingsStore* s = StoredSettings();
  // Without a save store the chatter still plays.
  if (s && !s->RadioChatterEnabled) return;
  PlaySound(Chatter(Random::Shared().Range(0, ChatterCount)), 1, 1, false);
}

void SoundManager::StopChatter() {
  // The clip picked by PlayChatter is not remembered, so every chatter sound is stopped.
  for (int i = 0; i < ChatterCount; ++i) StopSound(Chatter(i));
}

}  // namespace tv
