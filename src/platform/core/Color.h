/*
 * A float RGBA colour, opaque white by default, with componentwise arithmetic that treats alpha
 * like the other channels. Results are not clamped, so sums and products may leave 0 .. 1 until
 * ToRGBA8 packs them into bytes.
 */
#pragma once
#include <cstdint>

#include "platform/core/Mathf.h"

namespace tv {

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  constexpr Color() = default;
  constexpr Color(float R, float G, float B, float A = 1.0f) : r(R), g(G), b(B), a(A) {}
  static constexpr Color White() { return {1, 1, 1, 1}; }
  static constexpr Color Black() { return {0, 0, 0, 1}; }
  static constexpr Color Clear() { return {0, 0, 0, 0}; }
  static constexpr Color Red() { return {1, 0, 0, 1}; }
  static constexpr Color Green() { return {0, 1, 0, 1}; }
  static constexpr Color Blue() { return {0, 0, 1, 1}; }
  static constexpr Color Yellow() { return {1, 0.92f, 0.016f, 1}; }
  static constexpr Color FromBytes(uint8_t R, uint8_t G, uint8_t B, uint8_t A = 255) {
    return {R / 255.0f, G / 255.0f, B / 255.0f, A / 255.0f};
  }
  constexpr Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
  constexpr Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
  constexpr Color operator+(const Color& o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
  constexpr bool operator==(const Color& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
  constexpr bool operator!=(const Color& o) const { return !(*this == o); }
  static Color Lerp(const Color& x, const Color& y, float t) {
    t = Mathf::Clamp01(t);
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
  }
  // Red lands in the lowest byte, so on a little-endian machine the bytes lie in memory as R, G,
  // B, A; Red() gives 0xFF0000FF. Adding 0.5 rounds to the nearest step: 0.5 becomes 128, and
  // values made by FromBytes return to the same bytes.
  uint32_t ToRGBA8() const {
    auto c = [](float v) { return static_cast<uint32_t>(Mathf::Clamp01(v) * 255.0f + 0.5f); };
    return c(r) | (c(g) << 8) | (c(b) << 16) | (c(a) << 24);
  }
};

}  // namespace tv
