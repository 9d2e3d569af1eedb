#include "ui/SoundManager.h"

#include "persistence/SaveDataManager.h"
#include "platform/loop/Time.h"

namespace tv {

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

void SoundManager::PlaySound(SoundList sound, float Pitch, float Volume, bool Loop) {
  if (PlaySource) PlaySource(sound, Pitch, Volume, Loop);
}

}  // namespace tv

namespace tv {

void SoundManager::StopSound(SoundList sound) {
  if (StopSource) StopSource(sound);
}

}  // namespace tv
