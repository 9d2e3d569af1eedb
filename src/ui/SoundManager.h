#pragma once
#include <array>
#include <string_view>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

namespace tv {

class AudioMixer;
class AudioSource;

// Every sound of the game by name, routed through the mixer's four groups; maps the stored sound
// settings to mixer levels and silences everything during a pause.
class SoundManager : public Component {
 public:
  enum class SoundList {
    MenuMusic = 0,
    MenuButtonClick,
    MenuButtonDeny,
    MenuPlaneUnlocked,
    Crash2,
    CrashWater,
    TypeWriter,
    GearUp,
    GearDown,
    Touch,
    Alarm1,
    Alarm2,
    Seatbelt,
    FireAlarm,
    FlightSlope,
    PullUpWarn,
    TerrainWarn,
    WindShear,
    TooFast,
    LandingSoonAnnouncement,
    TouchMetal,
    ScrapeGround,
    PilotVoiceLongIsland,
    PilotVoicePrepareCabin,
    PilotVoiceThankPassengers,
    PilotVoiceWeather,
    Switch,
    ButtonClick,
    Windscreen,
    Thunder1,
    Thunder2,
    QuickTap,
    QuickSwish,
    Click,
    Explosion1,
    Explosion2,
    Explosion3,
    WaterCrash,
    ClockAlarm,
    RainLoop,
    PilotLandingInbound,
    RadioChatter1,
    RadioChatter2,
    RadioChatter3,
    RadioChatter4,
    RadioChatter5,
    RadioChatter6,
    RadioChatter7,
    RadioChatter8,
    RadioChatter9,
    RadioChatter10,
    StarCollected,
    WaypointCollected,
    WaterSpray
  };
  static constexpr int SoundCount = 54;
  static constexpr int ChatterCount = 10;
  // The members' names in order: the clip files are named after them.
  static constexpr std::array<std::string_view, SoundCount> SoundNames = {
      "MenuMusic",
      "MenuButtonClick",
      "MenuButtonDeny",
      "MenuPlaneUnlocked",
      "Crash2",
      "CrashWater",
      "TypeWriter",
      "GearUp",
      "GearDown",
      "Touch",
      "Alarm1",
      "Alarm2",
      "Seatbelt",
      "FireAlarm",
      "FlightSlope",
      "PullUpWarn",
      "TerrainWarn",
      "WindShear",
      "TooFast",
      "LandingSoonAnnouncement",
      "TouchMetal",
      "ScrapeGround",
      "PilotVoiceLongIsland",
      "PilotVoicePrepareCabin",
      "PilotVoiceThankPassengers",
      "PilotVoiceWeather",
      "Switch",
      "ButtonClick",
      "Windscreen",
      "Thunder1",
      "Thunder2",
      "QuickTap",
      "QuickSwish",
      "Click",
      "Explosion1",
      "Explosion2",
      "Explosion3",
      "WaterCrash",
      "ClockAlarm",
      "RainLoop",
      "PilotLandingInbound",
      "RadioChatter1",
      "RadioChatter2",
      "RadioChatter3",
      "RadioChatter4",
      "RadioChatter5",
      "RadioChatter6",
      "RadioChatter7",
      "RadioChatter8",
      "RadioChatter9",
      "RadioChatter10",
      "StarCollected",
      "WaypointCollected",
      "WaterSpray",
  };
  enum class Directions { In = 0, Out = 1, None = 2 };
  // The unscaled-time rate of a fade: a full fade takes about 3.3 s.
  static constexpr float FadeSpeed = 0.3f;

  static inline SoundManager* Instance = nullptr;
  // The mixer whose exposed parameters the settings drive; set by the scene.
  AudioMixer* MainAudioMixer = nullptr;
  // One source per sound, in SoundList order; set by the scene.
  std::vector<Ref<AudioSource>> SourceList;
  std::vector<Directions> WantedFadeDirection = std::vector<Directions>(SoundCount, Directions::None);

  void OnCreate() override { Instance = this; }
  void OnActivate() override;
  void OnDestroy() override {
    if (Instance == this) Instance = nullptr;
  }
  void OnFrame() override;

  void UpdateSettings();
  void TempMuteSound();
  void TempUnmuteSound();
  void PlaySound(SoundList RequestedSound, float Pitch, float Volume, bool Loop);
  void StopSound(SoundList RequestedSound);
  void AdjustSound(SoundList RequestedSound, float Pitch, float Volume);
  void FadeInAudio(SoundList RequestedSound, float Pitch, float Volume, bool Loop);
  void FadeOutAudio(SoundList RequestedSound, bool StopWhenDone);
  Directions GetWantedFadeDirection(SoundList RequestedSound) const;
  void PlayChatter();
  void StopChatter();

  // Read from the sound's source (false and 0 without one).
  bool IsSoundPlaying(SoundList RequestedSound) const;
  float SoundVolume(SoundList RequestedSound) const;
  static std::string_view SoundName(SoundList sound);
  static SoundList Chatter(int index) {
    return static_cast<SoundList>(static_cast<int>(SoundList::RadioChatter1) + index);
  }

 private:
  void SetMixer(std::string_view name, float value);
  // The sound's source; a value the list does not cover is logged once and gives null.
  AudioSource* Source(SoundList sound) const;
  void EndFade(SoundList sound);
  Task Fade(SoundList sound, Directions direction, bool stopWhenDone);

  std::vector<TaskHandle> fades_ = std::vector<TaskHandle>(SoundCount);
  mutable std::vector<int> reportedMissing_;
  bool reportedNoMixer_ = false;
};

}  // namespace tv
