/*
 * Small float vector types passed by value through the maths code, with Vector3 carrying most of
 * the geometry. The arithmetic operators are plain componentwise steps with no checks, while the
 * named helpers built on them guard against short vectors, rounding and overshoot. Normalized is
 * the base for the rest: Normalize and ClampMagnitude go through it and inherit its cutoff for
 * tiny lengths. Everything is defined inline and holds no state beyond the components.
 */
#pragma once
#include <cmath>

#include "platform/core/Mathf.h"

namespace tv {

// x right, y up, z forward (left-handed).
struct Vector3 {
  // A default vector is zero, so it is usable without further setup.
  float x = 0, y = 0, z = 0;

  constexpr Vector3() = default;
  constexpr Vector3(float X, float Y, float Z) : x(X), y(Y), z(Z) {}

  static constexpr Vector3 Zero() { return {0, 0, 0}; }
  static constexpr Vector3 One() { return {1, 1, 1}; }
  static constexpr Vector3 Up() { return {0, 1, 0}; }
  static constexpr Vector3 Down() { return {0, -1, 0}; }
  static constexpr Vector3 Right() { return {1, 0, 0}; }
  static constexpr Vector3 Left() { return {-1, 0, 0}; }
  static constexpr Vector3 Forward() { return {0, 0, 1}; }
  static constexpr Vector3 Back() { return {0, 0, -1}; }

  constexpr Vector3 operator+(const Vector3& o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vector3 operator-(const Vector3& o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vector3 operator-() const { return {-x, -y, -z}; }
  constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
  // No zero check: dividing by 0 gives infinities or NaN, so callers test the length first, as
  // Normalized and MoveTowards do.
  constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
  Vector3& operator+=(const Vector3& o) {
    x += o.x;
    y += o.y;
    z += o.z;
    return *this;
  }
  Vector3& operator-=(const Vector3& o) {
    x -= o.x;
    y -= o.y;
    z -= o.z;
    return *this;
  }
  Vector3& operator*=(float s) {
    x *= s;
    y *= s;
    z *= s;
    return *this;
  }
  Vector3& operator/=(float s) {
    x /= s;
    y /= s;
    z /= s;
    return *this;
  }
  // Exact comparison; results of arithmetic that differ by rounding are unequal.
  constexpr bool operator==(const Vector3& o) const { return x == o.x && y == o.y && z == o.z; }
  constexpr bool operator!=(const Vector3& o) const { return !(*this == o); }
  // Any index other than 0 or 1 selects z; there is no range check.
  float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
  float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }

  // Saves the square root, which is enough for comparing lengths as long as the limit is squared
  // too.
  float SqrMagnitude() const { return x * x + y * y + z * z; }
  float Magnitude() const { return std::sqrt(SqrMagnitude()); }
  // Vectors shorter than 1e-5 normalise to zero, never to NaN.
  Vector3 Normalized() const {
    float m = Magnitude();
    return m > 1e-5f ? *this / m : Zero();
  }
  void Normalize() { *this = Normalized(); }

  static float Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
  // The argument order sets the sign: Right x Up is Forward, and Up x Right is Back. The length is
  // |a||b| sin(angle), so parallel or zero inputs give zero.
  static Vector3 Cross(const Vector3& a, const Vector3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  }
  static Vector3 Scale(const Vector3& a, const Vector3& b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  static float Distance(const Vector3& a, const Vector3& b) { return (a - b).Magnitude(); }
  // t is held to [0, 1], so the result stays on the segment; LerpUnclamped carries on past both
  // ends.
  static Vector3 Lerp(const Vector3& a, const Vector3& b, float t) {
    t = Mathf::Clamp01(t);
    return a + (b - a) * t;
  }
  static Vector3 LerpUnclamped(const Vector3& a, const Vector3& b, float t) { return a + (b - a) * t; }
  static Vector3 Project(const Vector3& v, const Vector3& n) {
    // Dividing by n's squared length means n need not be a unit vector. One shorter than about
    // 1e-6 gives no direction, so the projection is zero.
    float d = Dot(n, n);
    return d < 1e-12f ? Zero() : n * (Dot(v, n) / d);
  }
  // What remains after removing the part along n; with a near-zero n nothing is removed and v
  // comes back unchanged.
  static Vector3 ProjectOnPlane(const Vector3& v, const Vector3& n) { return v - Project(v, n); }
  // Unsigned angle in degrees.
  static float Angle(const Vector3& a, const Vector3& b) {
    float d = std::sqrt(a.SqrMagnitude() * b.SqrMagnitude());
    // The angle to a zero-length vector is undefined and is reported as 0, avoiding a division by
    // zero.
    if (d < 1e-15f) return 0.0f;
    // Rounding can make the cosine of parallel vectors slightly more than 1, for which acos
    // returns NaN; hence the clamp.
    return std::acos(Mathf::Clamp(Dot(a, b) / d, -1.0f, 1.0f)) * Mathf::Rad2Deg;
  }
  // Works per component, so the result may equal neither input. Min and Max over a set of points
  // give the corners of its bounding box.
  static Vector3 Min(const Vector3& a, const Vector3& b) {
    return {std::fmin(a.x, b.x), std::fmin(a.y, b.y), std::fmin(a.z, b.z)};
  }
  static Vector3 Max(const Vector3& a, const Vector3& b) {
    return {std::fmax(a.x, b.x), std::fmax(a.y, b.y), std::fmax(a.z, b.z)};
  }
  static Vector3 MoveTowards(const Vector3& cur, const Vector3& target, float maxDelta) {
    Vector3 d = target - cur;
    float m = d.Magnitude();
    // Returning target itself makes arrival exact, so callers can compare with ==. The zero test
    // protects the division below when maxDelta is negative.
    if (m <= maxDelta || m == 0.0f) return target;
    return cur + d / m * maxDelta;
  }
  static Vector3 ClampMagnitude(const Vector3& v, float maxLength) {
    float m2 = v.SqrMagnitude();
    // Compares squares so that the root is taken only when shortening is needed. (3, 4, 0) with a
    // limit of 2 has 25 > 4 and becomes (1.2, 1.6, 0).
    if (m2 > maxLength * maxLength) return v.Normalized() * maxLength;
    return v;
  }
};

// Lets the scalar stand on the left, as in 2.0f * v.
inline constexpr Vector3 operator*(float s, const Vector3& v) { return v * s; }

// Two-component counterpart of Vector3 with the same rules: exact equality, clamped Lerp and
// unchecked division.
struct Vector2 {
  float x = 0, y = 0;
  constexpr Vector2() = default;
  constexpr Vector2(float X, float Y) : x(X), y(Y) {}
  static constexpr Vector2 Zero() { return {0, 0}; }
  static constexpr Vector2 One() { return {1, 1}; }
  constexpr Vector2 operator+(const Vector2& o) const { return {x + o.x, y + o.y}; }
  constexpr Vector2 operator-(const Vector2& o) const { return {x - o.x, y - o.y}; }
  constexpr Vector2 operator-() const { return {-x, -y}; }
  constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
  constexpr Vector2 operator/(float s) const { return {x / s, y / s}; }
  Vector2& operator+=(const Vector2& o) {
    x += o.x;
    y += o.y;
    return *this;
  }
  Vector2& operator-=(const Vector2& o) {
    x -= o.x;
    y -= o.y;
    return *this;
  }
  Vector2& operator*=(float s) {
    x *= s;
    y *= s;
    return *this;
  }
  constexpr bool operator==(const Vector2& o) const { return x == o.x && y == o.y; }
  constexpr bool operator!=(const Vector2& o) const { return !(*this == o); }
  float SqrMagnitude() const { return x * x + y * y; }
  float Magnitude() const { return std::sqrt(SqrMagnitude()); }
  Vector2 Normalized() const {
    float m = Magnitude();
    // Same cutoff as Vector3: lengths up to 1e-5 become zero.
    return m > 1e-5f ? *this / m : Zero();
  }
  static float Dot(const Vector2& a, const Vector2& b) { return a.x * b.x + a.y * b.y; }
  static float Distance(const Vector2& a, const Vector2& b) { return (a - b).Magnitude(); }
  static Vector2 Lerp(const Vector2& a, const Vector2& b, float t) { return a + (b - a) * Mathf::Clamp01(t); }
  static Vector2 ClampMagnitude(const Vector2& v, float maxLength) {
    float m2 = v.SqrMagnitude();
    if (m2 > maxLength * maxLength) return v.Normalized() * maxLength;
    return v;
  }
};

inline constexpr Vector2 operator*(float s, const Vector2& v) { return v * s; }

// Carries homogeneous coordinates through Matrix4x4: w = 1 makes translation apply to a point, and
// w = 0 leaves it out.
struct Vector4 {
  float x = 0, y = 0, z = 0, w = 0;
  constexpr Vector4() = default;
  constexpr Vector4(float X, float Y, float Z, float W) : x(X), y(Y), z(Z), w(W) {}
  constexpr bool operator==(const Vector4& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }
};

}  // namespace tv
