/*
 * Keeps four group levels in decibels plus one pitch multiplier, and turns the levels into linear
 * gains on request. Setter and getter share one name table, so a parameter's slot is decided in a
 * single place. A version counter rises when a value moves, letting a reader compare numbers
 * instead of values.
 */
#include "platform/audio/AudioMixer.h"

#include <cmath>
#include <string>

#include "platform/core/Log.h"
#include "platform/core/Mathf.h"

namespace tv {

namespace {
struct Param {
  std::string_view Name;
  int Group;  // -1 for the pitch
};
// The numbers index decibels_ directly, so they must follow the order of the Group enum.
constexpr Param Params[] = {
    {"MasterVolume", 0}, {"MusicVolume", 1}, {"EffectVolume", 2}, {"RadioChatterVolume", 3}, {"EffectPitch", -1}};

const Param* Find(std::string_view name) {
  for (const Param& p : Params)
    if (p.Name == name) return &p;
  return nullptr;
}
}  // namespace

bool AudioMixer::SetFloat(std::string_view name, float value) {
  const Param* p = Find(name);
  if (!p) {
    Log::Warning("Audio mixer has no exposed parameter \"" + std::string(name) + "\"");
    return false;
  }
  if (!std::isfinite(value)) {
    Log::Warning("Audio mixer parameter \"" + std::string(name) + "\" ignores a non-finite value");
    return false;
  }
  float& slot = p->Group < 0 ? effectPitch_ : decibels_[p->Group];
  // Clamping comes before the comparison, so asking for 30 dB twice stores 20 once and raises the
  // version once.
  float v = p->Group < 0 ? Mathf::Clamp(value, 0.0f, MaxPitch) : Mathf::Clamp(value, MinDecibels, MaxDecibels);
  if (slot != v) {
    slot = v;
    ++version_;
  }
  return true;
}

bool AudioMixer::GetFloat(std::string_view name, float& value) const {
  const Param* p = Find(name);
  if (!p) return false;
  value = p->Group < 0 ? effectPitch_ : decibels_[p->Group];
  return true;
}

void AudioMixer::ClearFloats() {
  decibels_.fill(0.0f);
  effectPitch_ = 1.0f;
  ++version_;
}

std::optional<AudioMixer::Group> AudioMixer::FindGroup(std::string_view name) {
  for (int g = 0; g < GroupCount; ++g)
    if (name == GroupName(static_cast<Group>(g))) return static_cast<Group>(g);
  return std::nullopt;
}

const char* AudioMixer::GroupName(Group g) {
  switch (g) {
    case Group::Master: return "Master";
    case Group::Music: return "Music";
    case Group::Effects: return "Effects";
    case Group::RadioChatter: return "RadioChatter";
  }
  return "";
}

float AudioMixer::DecibelsToLinear(float decibels) {
  // The negated test sends NaN to silence too. Without this cut-off, -80 dB would still leak
  // through at 0.0001.
  if (!(decibels > MinDecibels)) return 0.0f;
  return std::pow(10.0f, decibels / 20.0f);
}

float AudioMixer::GroupGain(Group g) const {
  float master = DecibelsToLinear(decibels_[0]);
  // With Master at -20 dB (0.1) and Music at +20 dB (10), Music yields 1.0.
  return g == Group::Master ? master : master * DecibelsToLinear(decibels_[static_cast<int>(g)]);
}

}  // namespace tv
