#pragma once
#include <cmath>

#include "platform/core/Matrix4x4.h"
#include "platform/core/Vector3.h"

namespace tv {

// Axis-aligned box (world or local space), shared by rendering and physics.
struct Bounds {
  Vector3 Center;
  Vector3 Extents;  // half the size

  constexpr Bounds() = default;
  constexpr Bounds(const Vector3& center, const Vector3& size) : Center(center), Extents(size * 0.5f) {}
  static Bounds FromMinMax(const Vector3& mn, const Vector3& mx) {
    Bounds b;
    b.SetMinMax(mn, mx);
    return b;
  }

  Vector3 Size() const { return Extents * 2.0f; }
  Vector3 Min() const { return Center - Extents; }
  Vector3 Max() const { return Center + Extents; }
  void SetMinMax(const Vector3& mn, const Vector3& mx) {
    Extents = (mx - mn) * 0.5f;
    Center = mn + Extents;
  }
  void Encapsulate(const Vector3& p) { SetMinMax(Vector3::Min(Min(), p), Vector3::Max(Max(), p)); }
  void Encapsulate(const Bounds& b) {
    Encapsulate(b.Min());
    Encapsulate(b.Max());
  }
  // The box that holds this one after the matrix: the centre moves, the extents grow by the
  // absolute rotation-scale part.
  Bounds Transformed(const Matrix4x4& m) const {
    Bounds out;
    out.Center = m.MultiplyPoint3x4(Center);
    for (int r = 0; r < 3; ++r)
      out.Extents[r] =
          std::fabs(m.m[r][0]) * Extents.x + std::fabs(m.m[r][1]) * Extents.y + std::fabs(m.m[r][2]) * Extents.z;
    return out;
  }
  bool Contains(const Vector3& p) const {
    Vector3 mn = Min(), mx = Max();
    return p.x >= mn.x && p.x <= mx.x && p.y >= mn.y && p.y <= mx.y && p.z >= mn.z && p.z <= mx.z;
  }
  bool Intersects(const Bounds& o) const {
    Vector3 a0 = Min(), a1 = Max(), b0 = o.Min(), b1 = o.Max();
    return a0.x <= b1.x && a1.x >= b0.x && a0.y <= b1.y && a1.y >= b0.y && a0.z <= b1.z && a1.z >= b0.z;
  }
  Vector3 ClosestPoint(const Vector3& p) const { return Vector3::Max(Min(), Vector3::Min(Max(), p)); }
};

// A half-line: origin plus a unit direction.
struct Ray {
  Vector3 Origin;
  Vector3 Direction = Vector3::Forward();
  constexpr Ray() = default;
  Ray(const Vector3& origin, const Vector3& direction) : Origin(origin), Direction(direction.Normalized()) {}
  Vector3 GetPoint(float distance) const { return Origin + Direction * distance; }
};

}  // namespace tv
