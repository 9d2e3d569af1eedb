#include "content/scene/GameSounds.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/scene/Scene.h"
#include "ui/SoundManager.h"

namespace tv {

namespace {
using S = SoundManager::SoundList;
using W = AudioClip::Waveform;
using Clip = std::shared_ptr<const AudioClip>;

// The generated clips are the same for every scene built in a run: make them once.
const std::array<Clip, SoundManager::SoundCount>& Clips() {
  static const std::array<Clip, SoundManager::SoundCount> clips = [] {
    std::array<Clip, SoundManager::SoundCount> c{};
    auto set = [&](S s, Clip clip) { c[static_cast<size_t>(s)] = std::move(clip); };
    set(S::MenuMusic, AudioClip::SynthesizeTone("MenuMusic", 220, 4, W::Triangle, 0.12f));
    set(S::MenuButtonClick, AudioClip::SynthesizeChirp("MenuButtonClick", 1400, 900, 0.05f, 0.4f));
    set(S::MenuButtonDeny, AudioClip::SynthesizeTone("MenuButtonDeny", 160, 0.18f, W::Square, 0.25f));
    set(S::MenuPlaneUnlocked, AudioClip::SynthesizeChirp("MenuPlaneUnlocked", 400, 1300, 0.5f, 0.4f));
    set(S::Crash2, AudioClip::SynthesizeNoise("Crash2", 1.2f, 900, 0.6f, 2));
    set(S::CrashWater, AudioClip::SynthesizeNoise("CrashWater", 1.2f, 2500, 0.5f, 3));
    set(S::TypeWriter, AudioClip::SynthesizeChirp("TypeWriter", 3000, 2000, 0.02f, 0.3f));
    set(S::GearUp, AudioClip::SynthesizeNoise("GearUp", 0.9f, 400, 0.35f, 4));
    set(S::GearDown, AudioClip::SynthesizeNoise("GearDown", 0.9f, 300, 0.35f, 5));
    set(S::Touch, AudioClip::SynthesizeNoise("Touch", 0.35f, 600, 0.5f, 6));
    set(S::Alarm1, AudioClip::SynthesizeTone("Alarm1", 880, 0.5f, W::Square, 0.2f));
    set(S::Alarm2, AudioClip::SynthesizeTone("Alarm2", 660, 0.5f, W::Square, 0.2f));
    set(S::Seatbelt, AudioClip::SynthesizeChirp("Seatbelt", 900, 700, 0.6f, 0.3f));
    set(S::FireAlarm, AudioClip::SynthesizeTone("FireAlarm", 1050, 0.4f, W::Sawtooth, 0.18f));
    set(S::FlightSlope, AudioClip::SynthesizeTone("FlightSlope", 500, 0.5f, W::Triangle, 0.2f));
    set(S::PullUpWarn, AudioClip::SynthesizeTone("PullUpWarn", 740, 0.6f, W::Square, 0.2f));
    set(S::TerrainWarn, AudioClip::SynthesizeTone("TerrainWarn", 590, 0.6f, W::Square, 0.2f));
    set(S::WindShear, AudioClip::SynthesizeNoise("WindShear", 1.0f, 1200, 0.3f, 7));
    set(S::TooFast, AudioClip::SynthesizeTone("TooFast", 1200, 0.3f, W::Square, 0.18f));
    set(S::LandingSoonAnnouncement, AudioClip::SynthesizeChirp("LandingSoonAnnouncement", 600, 800, 1.0f, 0.3f));
    set(S::TouchMetal, AudioClip::SynthesizeNoise("TouchMetal", 0.6f, 4000, 0.45f, 8));
    set(S::ScrapeGround, AudioClip::SynthesizeNoise("ScrapeGround", 1.0f, 3000, 0.4f, 9));
    for (S s : {S::PilotVoiceLongIsland, S::PilotVoicePrepareCabin, S::PilotVoiceThankPassengers, S::PilotVoiceWeather,
                S::PilotLandingInbound})
      set(s, AudioClip::SynthesizeChirp("PilotVoice", 300, 260, 1.0f, 0.25f));
    set(S::Switch, AudioClip::SynthesizeChirp("Switch", 2200, 1500, 0.04f, 0.4f));
    set(S::ButtonClick, AudioClip::SynthesizeChirp("ButtonClick", 1800, 1200, 0.04f, 0.4f));
    set(S::Windscreen, AudioClip::SynthesizeNoise("Windscreen", 0.5f, 1500, 0.25f, 10));
    set(S::Thunder1, AudioClip::SynthesizeNoise("Thunder1", 2.5f, 150, 0.8f, 11));
    set(S::Thunder2, AudioClip::SynthesizeNoise("Thunder2", 3.0f, 110, 0.8f, 12));
    set(S::QuickTap, AudioClip::SynthesizeChirp("QuickTap", 2500, 2000, 0.03f, 0.35f));
    set(S::QuickSwish, AudioClip::SynthesizeNoise("QuickSwish", 0.4f, 2500, 0.35f, 13));
    set(S::Click, AudioClip::SynthesizeChirp("Click", 1600, 1100, 0.04f, 0.4f));
    set(S::Explosion1, AudioClip::SynthesizeNoise("Explosion1", 1.4f, 500, 0.8f, 14));
    set(S::Explosion2, AudioClip::SynthesizeNoise("Explosion2", 1.6f, 380, 0.8f, 15));
    set(S::Explosion3, AudioClip::SynthesizeNoise("Explosion3", 1.8f, 300, 0.8f, 16));
    set(S::WaterCrash, AudioClip::SynthesizeNoise("WaterCrash", 1.5f, 1800, 0.6f, 17));
    set(S::ClockAlarm, AudioClip::SynthesizeTone("ClockAlarm", 1320, 0.8f, W::Square, 0.2f));
    set(S::RainLoop, AudioClip::SynthesizeNoise("RainLoop", 2.0f, 6000, 0.3f, 18));
    for (int i = 0; i < 10; ++i)
      set(static_cast<S>(static_cast<int>(S::RadioChatter1) + i),
          AudioClip::SynthesizeChirp("RadioChatter", 500.0f + 40.0f * i, 420.0f + 30.0f * i, 0.8f, 0.2f));
    set(S::StarCollected, AudioClip::SynthesizeChirp("StarCollected", 900, 1800, 0.3f, 0.4f));
    set(S::WaypointCollected, AudioClip::SynthesizeChirp("WaypointCollected", 700, 1400, 0.4f, 0.4f));
    set(S::WaterSpray, AudioClip::SynthesizeNoise("WaterSpray", 2.0f, 5000, 0.35f, 19));
    return c;
  }();
  return clips;
}

AudioMixer::Group GroupOf(S s) {
  if (s == S::MenuMusic) return AudioMixer::Group::Music;
  int i = static_cast<int>(s);
  if (i >= static_cast<int>(S::RadioChatter1) && i <= static_cast<int>(S::RadioChatter10))
    return AudioMixer::Group::RadioChatter;
  return AudioMixer::Group::Effects;
}
}  // namespace

void BuildGameSounds(Scene& scene, GameObject* parent, SoundManager& sounds) {
  const auto& clips = Clips();
  // Every sound has its own source, so plays, stops and fades act on the sources themselves.
  sounds.SourceList.clear();
  for (int i = 0; i < SoundManager::SoundCount; ++i) {
    GameObject* o = scene.CreateObject("Sound " + std::to_string(i), parent ? &parent->GetTransform() : nullptr);
    auto* src = o->AddComponent<AudioSource>();
    src->SetClip(clips[static_cast<size_t>(i)]);
    src->SetOutputGroup(GroupOf(static_cast<S>(i)));
    sounds.SourceList.emplace_back(src);
  }
  // The menu music plays from the moment the game scene is there.
  AudioSource* music = sounds.SourceList[static_cast<size_t>(S::MenuMusic)].Get();
  music->SetLoop(true);
  music->PlayOnAwake = true;
  sounds.MainAudioMixer = AudioSystem::CurrentMixer();
}

}  // namespace tv
