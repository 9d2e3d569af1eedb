#pragma once
#include <array>
#include <optional>
#include <string_view>

namespace tv {

// The game's mixer: Master feeds Music, Effects and RadioChatter. Parameters are set by name on
// the main thread; the audio system hands them to the mixing thread once per frame.
//   "MasterVolume", "MusicVolume", "EffectVolume", "RadioChatterVolume": dB, -80 (silence) .. +20
//   "EffectPitch": a multiplier on the playback rate of everything in Effects (0 stalls it)
class AudioMixer {
 public:
  enum class Group { Master, Music, Effects, RadioChatter };
  static constexpr int GroupCount = 4;
  static constexpr float MinDecibels = -80.0f;
  static constexpr float MaxDecibels = 20.0f;
  static constexpr float MaxPitch = 16.0f;

  // False (with a warning) for unknown names or a non-finite value; values are clamped to range.
  bool SetFloat(std::string_view name, float value);
  bool GetFloat(std::string_view name, float& value) const;
  // Back to 0 dB everywhere and pitch 1.
  void ClearFloats();

  static std::optional<Group> FindGroup(std::string_view name);
  static const char* GroupName(Group g);
  // 10^(dB/20), and exactly 0 at -80 dB or below.
  static float DecibelsToLinear(float decibels);

  // The gain a source routed to g gets: its group's gain times Master's.
  float GroupGain(Group g) const;
  // The group's own gain, without Master's.
  float OwnGain(Group g) const { return DecibelsToLinear(decibels_[static_cast<int>(g)]); }
  float EffectPitch() const { return effectPitch_; }
  // Grows on every change, so the audio system pushes only when something moved.
  unsigned Version() const { return version_; }

 private:
  std::array<float, GroupCount> decibels_{};
  float effectPitch_ = 1.0f;
  unsigned version_ = 1;
};

}  // namespace tv
