#pragma once
#include <string>
#include <string_view>

namespace tv {

// How hard a part must be hit to come off or blow up, and what a hit does. The difficulty
// scales strength through the flight controller's BreakForceMultiplier; a crashed aircraft
// falls apart at the base thresholds.
class PartDamage {
 public:
  static constexpr float WeakPartCrashImpulse = 4000;
  static constexpr float BreakMargin = 7000;
  static constexpr float ExplosionMargin = 10000;

  struct Thresholds {
    float Break = 0;
    float Explode = 0;
  };
  static Thresholds For(float breakForceMultiplier, bool isCrashed);

  struct Outcome {
    bool Crash = false;  // the aircraft crashes
    bool Break = false;  // the part comes off
    bool LogSeparation = false;
    bool Explode = false;
  };
  // One contact's impulse m on a part with the given tags.
  static Outcome Decide(float impulse, const Thresholds& t, bool isWeakPart, bool isUnbreakablePart);

  // The name in the separation message: object names with "_" read as spaces, and only the
  // four part names the players see get their Chinese names; any other name reads empty.
  static std::string DisplayName(std::string_view objectName);
  static std::string SeparationMessage(std::string_view objectName) { return DisplayName(objectName) + " 分离!"; }
};

}  // namespace tv
