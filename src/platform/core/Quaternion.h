#pragma once
#include "platform/core/Vector3.h"

namespace tv {

// Unit quaternion (x, y, z, w). Rotations follow the game's axes: a positive angle about +x
// lowers the nose, about +y turns right, about +z raises the right wing.
struct Quaternion {
  float x = 0, y = 0, z = 0, w = 1;

  constexpr Quaternion() = default;
  constexpr Quaternion(float X, float Y, float Z, float W) : x(X), y(Y), z(Z), w(W) {}

  static constexpr Quaternion Identity() { return {0, 0, 0, 1}; }

  // Degrees; the rotation is Ry(y) * Rx(x) * Rz(z): roll first, then pitch, then yaw.
  static Quaternion Euler(float xDeg, float yDeg, float zDeg);
  static Quaternion Euler(const Vector3& e) { return Euler(e.x, e.y, e.z); }
  static Quaternion AngleAxis(float degrees, const Vector3& axis);
  // right = up x forward; a zero forward gives the identity, an up parallel to forward falls
  // back to the shortest arc from +z.
  static Quaternion LookRotation(const Vector3& forward, const Vector3& up = Vector3::Up());
  // Shortest arc; a zero vector gives the identity, opposite vectors a half turn about an axis
  // perpendicular to `from`.
  static Quaternion FromToRotation(const Vector3& from, const Vector3& to);
  static Quaternion Inverse(const Quaternion& q);
  static Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t);
  static Quaternion Lerp(const Quaternion& a, const Quaternion& b, float t);
  static Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegrees);
  static float Dot(const Quaternion& a, const Quaternion& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
  // Angle in degrees between two rotations.
  static float Angle(const Quaternion& a, const Quaternion& b);

  // Euler angles in degrees, each wrapped to [0, 360); x is read in [-90, 90] before wrapping.
  Vector3 EulerAngles() const;
  Quaternion Normalized() const;
  void ToAngleAxis(float& degrees, Vector3& axis) const;

  Quaternion operator*(const Quaternion& o) const {
    return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
            w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
  }
  Vector3 operator*(const Vector3& v) const {
    // v' = v + 2w(q x v) + 2 q x (q x v)
    Vector3 q{x, y, z};
    Vector3 t = Vector3::Cross(q, v) * 2.0f;
    return v + t * w + Vector3::Cross(q, t);
  }
  constexpr bool operator==(const Quaternion& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }
  constexpr bool operator!=(const Quaternion& o) const { return !(*this == o); }
};

}  // namespace tv
