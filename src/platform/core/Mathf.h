#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace tv::Mathf {

inline constexpr float Pi = 3.14159265358979323846f;
inline constexpr float Deg2Rad = Pi / 180.0f;
inline constexpr float Rad2Deg = 180.0f / Pi;
inline constexpr float Epsilon = 1.17549435e-38f;
inline constexpr float Infinity = std::numeric_limits<float>::infinity();
inline constexpr float MaxValue = std::numeric_limits<float>::max();

// Mixed arguments (a float clamped to whole-number limits) take their common type.
template <class A, class B, class C>
inline std::common_type_t<A, B, C> Clamp(A v, B lo, C hi) {
  using T = std::common_type_t<A, B, C>;
  T x = static_cast<T>(v), l = static_cast<T>(lo), h = static_cast<T>(hi);
  return x < l ? l : (x > h ? h : x);
}
inline float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }

// Both clamp: t outside [0, 1] never extrapolates.
inline float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
inline float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
// InverseLerp(a, a, v) is 0 rather than a division by zero.
inline float InverseLerp(float a, float b, float v) {
  if (a == b) return 0.0f;
  return Clamp01((v - a) / (b - a));
}

// "Rounded" everywhere in the game means half to even (2.5 -> 2, 3.5 -> 4).
inline double RoundHalfEven(double v) { return std::nearbyint(v); }
inline int RoundToInt(double v) {
  double r = std::nearbyint(v);
  if (!std::isfinite(r)) return 0;
  if (r >= 2147483647.0) return 2147483647;
  if (r <= -2147483648.0) return -2147483647 - 1;
  return static_cast<int>(r);
}
inline int FloorToInt(double v) { return static_cast<int>(std::floor(v)); }
inline int CeilToInt(double v) { return static_cast<int>(std::ceil(v)); }

inline float Sign(float v) { return v >= 0.0f ? 1.0f : -1.0f; }
inline bool Approximately(float a, float b) {
  return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), Epsilon * 8.0f);
}
// Wraps into [0, length); non-finite input gives 0 so callers never loop on NaN.
inline float Repeat(float t, float length) {
  if (!std::isfinite(t) || !(length > 0.0f)) return 0.0f;
  float r = std::fmod(t, length);
  if (r < 0.0f) r += length;
  if (r >= length) r = 0.0f;
  return r;
}
inline float WrapDegrees(float deg) { return Repeat(deg, 360.0f); }
// Folds an angle into (-180, 180].
inline float FoldDegrees(float deg) {
  float r = Repeat(deg, 360.0f);
  return r > 180.0f ? r - 360.0f : r;
}
inline float DeltaAngle(float current, float target) { return FoldDegrees(target - current); }
inline float MoveTowards(float current, float target, float maxDelta) {
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + Sign(target - current) * maxDelta;
}

}  // namespace tv::Mathf
