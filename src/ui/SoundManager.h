#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

namespace tv {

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
  enum class Directions { In = 0, Out = 1, None = 2 };

  static inline SoundManager* Instance = nullptr;
  // The mixer's exposed parameters; the scene binds this to the real mixer.
  std::function<bool(const std::string&, float)> SetMixerFloat;
  // What was last sent, by parameter name.
  std::map<std::string, float> MixerValues;
  // Play and stop a source; bound by the scene to the sound's audio source.
  std::function<void(SoundList, float pitch, float volume, bool loop)> PlaySource;
  std::function<void(SoundList)> StopSource;
  // One source per sound, in SoundList order, when the scene hands them over: fades and
  // AdjustSound act on them directly. A sound without one goes through the two calls above.
  std::vector<Ref<AudioSource>> SourceList;
  std::vector<Directions> WantedFadeDirection = std::vector<Directions>(SoundCount, Directions::None);

  void OnCreate() override { Instance = this; }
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
  // Plays a silent source and raises it to full volume over about 3 s of real time.
  void FadeInAudio(SoundList RequestedSound, float Pitch, float Volume, bool Loop);
  void FadeOutAudio(SoundList RequestedSound, bool StopWhenDone);
  Directions GetWantedFadeDirection(SoundList RequestedSound) const;
  // One of the ten radio chatter clips at random, when the player wants chatter.
  void PlayChatter();
  void StopChatter();
  // What the manager last asked of a sound (also without sources, for tests and diagnostics).
  bool IsSoundPlaying(SoundList RequestedSound) const;
  float SoundVolume(SoundList RequestedSound) const;

 private:
  void Set(const std::string& name, float value);
  AudioSource* Source(SoundList s) const;
  Task Fade(SoundList s, Directions direction, bool stopWhenDone);
  struct Requested {
    bool Playing = false;
    float Volume = 0;
  };
  std::vector<Requested> requested_ = std::vector<Requested>(SoundCount);
};

}  // namespace tv
