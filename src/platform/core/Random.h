#pragma once
#include <cstdint>

#include "platform/core/Vector3.h"

namespace tv {

// Seedable uniform generator (xoshiro128**). Integer draws exclude the upper bound; float
// draws include both ends.
class Random {
 public:
  explicit Random(uint32_t seed = 0x5EED1234u) { Seed(seed); }
  void Seed(uint32_t seed);

  // [minInclusive, maxExclusive); returns min when max <= min.
  int Range(int minInclusive, int maxExclusive);
  // [min, max], both ends reachable.
  float Range(float minInclusive, float maxInclusive);
  // [0, 1], both ends reachable.
  float Value();
  Vector3 InsideUnitSphere();
  uint32_t NextU32();

  // The generator the game draws from; tests reseed it.
  static Random& Shared();

 private:
  uint32_t s_[4];
};

}  // namespace tv
