/*
 * Expands a 32-bit seed into four state words and derives every integer, float and point from
 * NextU32, so equal seeds and equal call orders replay the same results.
 */
#include "platform/core/Random.h"

namespace tv {

namespace {
uint32_t Rotl(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }
uint32_t SplitMix(uint64_t& s) {
  // Advances the caller's state, so successive calls yield different words.
  uint64_t z = (s += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return static_cast<uint32_t>((z ^ (z >> 31)) >> 16);
}
}  // namespace

void Random::Seed(uint32_t seed) {
  uint64_t s = seed;
  for (auto& v : s_) v = SplitMix(s);
  // An all-zero state would make NextU32 return 0 forever.
  if ((s_[0] | s_[1] | s_[2] | s_[3]) == 0) s_[0] = 1;
}

uint32_t Random::NextU32() {
  uint32_t result = Rotl(s_[1] * 5, 7) * 9;
  uint32_t t = s_[1] << 9;
  s_[2] ^= s_[0];
  s_[3] ^= s_[1];
  s_[1] ^= s_[2];
  s_[0] ^= s_[3];
  s_[2] ^= t;
  s_[3] = Rotl(s_[3], 11);
  return result;
}

int Random::Range(int lo, int hi) {
  if (hi <= lo) return lo;
  // Widened to 64 bits because hi - lo can overflow int. For a span of 6 the limit is 4294967292,
  // so only the top four values are redrawn.
  uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(hi) - lo);
  // Rejection keeps the draw unbiased for spans that do not divide 2^32.
  uint64_t limit = (0x100000000ull / span) * span;
  uint64_t v;
  do v = NextU32();
  while (v >= limit);
  return static_cast<int>(lo + static_cast<int64_t>(v % span));
}

float Random::Value() {
  // 24 random bits over 2^24 - 1 steps reaches both 0 and 1 exactly.
  return static_cast<float>(NextU32() >> 8) / 16777215.0f;
}

float Random::Range(float lo, float hi) {
  float t = Value();
  // Returns hi itself, since lo + (hi - lo) may round to a neighbouring value.
  if (t >= 1.0f) return hi;
  return lo + (hi - lo) * t;
}

Vector3 Random::InsideUnitSphere() {
  for (;;) {
    Vector3 v{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
    // Discarding the cube's corners keeps points uniform; about 52% of tries pass.
    if (v.SqrMagnitude() <= 1.0f) return v;
  }
}

Random& Random::Shared() {
  static Random r;
  return r;
}

}  // namespace tv
