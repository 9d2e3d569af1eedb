#pragma once
#include <functional>
#include <map>
#include <string>

#include "platform/scene/Component.h"

namespace tv {

// Every sound of the game by name, routed through the mixer's four groups; maps the stored sound
// settings to mixer levels and silences everything during a pause.
class SoundManager : public Component {
 public:
  enum class SoundList {
    MenuMusic = 0, MenuButtonClick, MenuButtonDeny, MenuPlaneUnlocked, Crash2, CrashWater, TypeWriter, GearUp,
    GearDown, Touch, Alarm1, Alarm2, Seatbelt, FireAlarm, FlightSlope, PullUpWarn, TerrainWarn, WindShear, TooFast,
    LandingSoonAnnouncement, TouchMetal, ScrapeGround, PilotVoiceLongIsland, PilotVoicePrepareCabin,
    PilotVoiceThankPassengers, PilotVoiceWeather, Switch, ButtonClick, Windscreen, Thunder1, Thunder2, QuickTap,
    QuickSwish, Click, Explosion1, Explosion2, Explosion3, WaterCrash, ClockAlarm, RainLoop, PilotLandingInbound,
    RadioChatter1, RadioChatter2, RadioChatter3, RadioChatter4, RadioChatter5, RadioChatter6, RadioChatter7,
    RadioChatter8, RadioChatter9, RadioChatter10, StarCollected, WaypointCollected, WaterSpray
  };
  static constexpr int SoundCount = 54;

  static inline SoundManager* Instance = nullptr;
  // The mixer's exposed parameters; the scene binds this to the real mixer.
  std::function<bool(const std::string&, float)> SetMixerFloat;
  // What was last sent, by parameter name.
  std::map<std::string, float> MixerValues;
  // Play and stop a source; bound by the scene to the sound's audio source.
  std::function<void(SoundList, float pitch, float volume, bool loop)> PlaySource;
  std::function<void(SoundList)> StopSource;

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

 private:
  void Set(const std::string& name, float value);
};

}  // namespace tv
