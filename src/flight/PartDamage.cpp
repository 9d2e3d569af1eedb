/*
 * Decides what one impulse does to a part, without keeping any state. For works out the limits for
 * breaking and exploding, and Decide checks the impulse against them and against the lower fixed
 * limit for weak parts. The text functions supply the separation message.
 */
#include "flight/PartDamage.h"

namespace tv {

PartDamage::Thresholds PartDamage::For(float multiplier, bool isCrashed) {
  // A multiplier of 1 gives limits of 7500 and 10500; after a crash they are 7000 and 10000.
  float s = isCrashed ? 0.0f : multiplier * 500.0f;
  return {s + BreakMargin, s + ExplosionMargin};
}

PartDamage::Outcome PartDamage::Decide(float m, const Thresholds& t, bool weak, bool unbreakable) {
  Outcome o;
  if (unbreakable) {
    // A weak part comes off from 4000 even when it is also tagged unbreakable.
    if (m >= WeakPartCrashImpulse && weak)
      o.Crash = true;
    else
      return o;
  } else if (m >= t.Break) {
    if (weak)
      o.Crash = true;
    else
      o.LogSeparation = true;
  } else {
    if (m >= WeakPartCrashImpulse && weak)
      o.Crash = true;
    else
      return o;
  }
  o.Break = true;
  o.Explode = m >= t.Explode;
  return o;
}

std::string PartDamage::DisplayName(std::string_view objectName) {
  std::string name(objectName);
  for (char& c : name)
    if (c == '_') c = ' ';
  if (name == "Front Landing Gear") return "前起落架";
  if (name == "Front Wheel") return "前轮";
  if (name == "Rear Plane Half") return "后半机";
  if (name == "Right Landing Gear") return "右起落架";
  return {};
}

}  // namespace tv
