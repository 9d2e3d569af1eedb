#pragma once
#include <cmath>
#include <cstdint>

// The island's own noise: integer hashing and value noise, so the same seed gives the same
// terrain on every machine and with every standard library.
namespace tv::IslandNoise {

inline uint32_t Hash(int x, int z, uint32_t seed) {
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(z) * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return h ^ (h >> 16);
}

// A uniform value in [0, 1] for a lattice point.
inline float Lattice(int x, int z, uint32_t seed) {
  return static_cast<float>(Hash(x, z, seed) & 0xFFFFFFu) / 16777215.0f;
}

inline float Smooth(float t) { return t * t * (3 - 2 * t); }

inline float SmoothStep(float edge0, float edge1, float x) {
  float t = (x - edge0) / (edge1 - edge0);
  t = t < 0 ? 0 : t > 1 ? 1 : t;
  return Smooth(t);
}

// Smooth value noise in [0, 1] with unit lattice spacing.
inline float Value(float x, float z, uint32_t seed) {
  const float fx = std::floor(x), fz = std::floor(z);
  const int ix = static_cast<int>(fx), iz = static_cast<int>(fz);
  const float u = Smooth(x - fx), v = Smooth(z - fz);
  const float a = Lattice(ix, iz, seed), b = Lattice(ix + 1, iz, seed);
  const float c = Lattice(ix, iz + 1, seed), d = Lattice(ix + 1, iz + 1, seed);
  const float top = a + (b - a) * u, bottom = c + (d - c) * u;
  return top + (bottom - top) * v;
}

// Octaves of value noise, each twice as fine and half as strong; in [0, 1].
inline float Fbm(float x, float z, int octaves, uint32_t seed) {
  float sum = 0, amplitude = 1, total = 0;
  for (int i = 0; i < octaves; ++i) {
    sum += Value(x, z, seed + static_cast<uint32_t>(i) * 101u) * amplitude;
    total += amplitude;
    amplitude *= 0.5f;
    x = x * 2.03f + 17.1f;
    z = z * 2.03f - 9.3f;
  }
  return sum / total;
}

// Crests where the noise crosses its middle, rounded (so the drawn terrain can follow them at
// every quality); in [0, 1].
inline float Ridged(float x, float z, int octaves, uint32_t seed) {
  float sum = 0, amplitude = 1, total = 0;
  for (int i = 0; i < octaves; ++i) {
    const float c = Value(x, z, seed + static_cast<uint32_t>(i) * 37u) * 2 - 1;
    const float n = 1 - c * c;
    sum += n * n * amplitude;
    total += amplitude;
    amplitude *= 0.5f;
    x = x * 2.1f + 5.7f;
    z = z * 2.1f + 11.3f;
  }
  return sum / total;
}

}  // namespace tv::IslandNoise
