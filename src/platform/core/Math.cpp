/*
 * Implements the rotation and 4x4 matrix arithmetic behind Quaternion and Matrix4x4. The two types
 * feed each other: EulerAngles reads its angles out of Matrix4x4::Rotate, while LookRotation and
 * Matrix4x4::Rotation build a basis and turn it back into a quaternion through FromBasis.
 * Degenerate quaternion input, such as a zero axis, mostly falls back to the identity, and a
 * singular matrix inverts to zero. Nothing is shared between calls; every function works on its
 * arguments alone.
 */
#include <cmath>

#include "platform/core/Matrix4x4.h"

namespace tv {

namespace {
constexpr float kDeg2Rad = Mathf::Deg2Rad;

// Expects unit, mutually perpendicular axes. Each branch solves first for a component known to be
// large, so the divisor s (four times that component) stays well away from zero. A half turn about
// +y has diagonal (-1, 1, -1) and trace -1, so the m11 branch runs: s = 4, y = 1 and the rest are
// 0.
Quaternion FromBasis(const Vector3& xa, const Vector3& ya, const Vector3& za) {
  // Columns are the rotated axes.
  float m00 = xa.x, m01 = ya.x, m02 = za.x;
  float m10 = xa.y, m11 = ya.y, m12 = za.y;
  float m20 = xa.z, m21 = ya.z, m22 = za.z;
  float trace = m00 + m11 + m22;
  Quaternion q;
  if (trace > 0.0f) {
    float s = std::sqrt(trace + 1.0f) * 2.0f;
    q.w = 0.25f * s;
    q.x = (m21 - m12) / s;
    q.y = (m02 - m20) / s;
    q.z = (m10 - m01) / s;
  } else if (m00 > m11 && m00 > m22) {
    float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
    q.w = (m21 - m12) / s;
    q.x = 0.25f * s;
    q.y = (m01 + m10) / s;
    q.z = (m02 + m20) / s;
  } else if (m11 > m22) {
    float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
    q.w = (m02 - m20) / s;
    q.x = (m01 + m10) / s;
    q.y = 0.25f * s;
    q.z = (m12 + m21) / s;
  } else {
    float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
    q.w = (m10 - m01) / s;
    q.x = (m02 + m20) / s;
    q.y = (m12 + m21) / s;
    q.z = 0.25f * s;
  }
  return q.Normalized();
}
}  // namespace

Quaternion Quaternion::Euler(float xDeg, float yDeg, float zDeg) {
  // The rightmost factor acts on a vector first. EulerAngles takes apart exactly this product, so
  // the order must change in both places or in neither.
  return AngleAxis(yDeg, Vector3::Up()) * AngleAxis(xDeg, Vector3::Right()) * AngleAxis(zDeg, Vector3::Forward());
}

Quaternion Quaternion::AngleAxis(float degrees, const Vector3& axis) {
  Vector3 n = axis.Normalized();
  // The axis may have any length, but one too short to normalise has no direction, so no turn is
  // made.
  if (n.SqrMagnitude() == 0.0f) return Identity();
  // A quaternion stores half the angle: 90 degrees about +y gives y = w = sin 45 = 0.707.
  float h = degrees * kDeg2Rad * 0.5f;
  float s = std::sin(h);
  return {n.x * s, n.y * s, n.z * s, std::cos(h)};
}

Quaternion Quaternion::LookRotation(const Vector3& forward, const Vector3& up) {
  Vector3 f = forward.Normalized();
  if (f.SqrMagnitude() == 0.0f) return Identity();
  Vector3 r = Vector3::Cross(up, f);
  // When up is parallel to forward, or zero, the cross product vanishes and cannot supply a right
  // axis.
  if (r.SqrMagnitude() < 1e-12f) return FromToRotation(Vector3::Forward(), f);
  r.Normalize();
  // Up is rebuilt from the other two axes, so the caller's up need not be perpendicular to
  // forward.
  Vector3 u = Vector3::Cross(f, r);
  return FromBasis(r, u, f);
}

Quaternion Quaternion::FromToRotation(const Vector3& from, const Vector3& to) {
  Vector3 a = from.Normalized(), b = to.Normalized();
  if (a.SqrMagnitude() == 0.0f || b.SqrMagnitude() == 0.0f) return Identity();
  float d = Mathf::Clamp(Vector3::Dot(a, b), -1.0f, 1.0f);
  // Within about 0.08 degrees the vectors count as aligned.
  if (d > 0.999999f) return Identity();
  if (d < -0.999999f) {
    // Opposite vectors have a zero cross product, so an axis is made from +x, or from +y when
    // `from` itself lies along x.
    Vector3 axis = Vector3::Cross(Vector3::Right(), a);
    if (axis.SqrMagnitude() < 1e-6f) axis = Vector3::Cross(Vector3::Up(), a);
    return AngleAxis(180.0f, axis);
  }
  Vector3 c = Vector3::Cross(a, b);
  // (a x b, 1 + a.b) is the half-angle quaternion times a common factor, which normalising
  // removes. For vectors 90 degrees apart it is (c, 1) with |c| = 1, giving w = 0.707 = cos 45
  // without any trigonometry.
  Quaternion q{c.x, c.y, c.z, 1.0f + d};
  return q.Normalized();
}

Quaternion Quaternion::Inverse(const Quaternion& q) {
  // Dividing the conjugate by the squared length makes this a true inverse for non-unit
  // quaternions too.
  float n = Dot(q, q);
  if (n == 0.0f) return Identity();
  return {-q.x / n, -q.y / n, -q.z / n, q.w / n};
}

Quaternion Quaternion::Normalized() const {
  float n = std::sqrt(x * x + y * y + z * z + w * w);
  // Written as !(n > ...) so that a NaN length also takes the identity path.
  if (!(n > 1e-12f) || !std::isfinite(n)) return Identity();
  return {x / n, y / n, z / n, w / n};
}

Quaternion Quaternion::Lerp(const Quaternion& a, const Quaternion& b0, float t) {
  t = Mathf::Clamp01(t);
  // q and -q are the same rotation; flipping b0 when the dot product is negative blends along the
  // shorter arc.
  Quaternion b = Dot(a, b0) < 0 ? Quaternion{-b0.x, -b0.y, -b0.z, -b0.w} : b0;
  return Quaternion{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t}
      .Normalized();
}

Quaternion Quaternion::Slerp(const Quaternion& a, const Quaternion& b0, float t) {
  t = Mathf::Clamp01(t);
  float d = Dot(a, b0);
  Quaternion b = b0;
  if (d < 0) {
    d = -d;
    b = {-b0.x, -b0.y, -b0.z, -b0.w};
  }
  // Close to d = 1 the sine below approaches zero, and a normalised straight blend is practically
  // the same curve.
  if (d > 0.9995f) return Lerp(a, b, t);
  float th = std::acos(Mathf::Clamp(d, -1.0f, 1.0f));
  float s = std::sin(th);
  // The weights keep the turning speed constant. With th = 60 degrees and t = 0.5 both are 0.5 /
  // 0.866 = 0.577.
  float wa = std::sin((1 - t) * th) / s, wb = std::sin(t * th) / s;
  return Quaternion{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}.Normalized();
}

float Quaternion::Angle(const Quaternion& a, const Quaternion& b) {
  // The absolute value makes q and -q compare as equal, so the result lies in [0, 180].
  float d = std::fabs(Dot(a.Normalized(), b.Normalized()));
  if (d > 1.0f) d = 1.0f;
  // Rotations less than about 0.16 degrees apart read as exactly 0, which RotateTowards uses as
  // its arrival test.
  return d > 0.999999f ? 0.0f : 2.0f * std::acos(d) * Mathf::Rad2Deg;
}

Quaternion Quaternion::RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegrees) {
  float ang = Angle(from, to);
  if (ang == 0.0f) return to;
  // The step becomes a fraction of the remaining angle: 10 degrees allowed out of 40 gives t =
  // 0.25. The cap at 1 prevents overshoot.
  return Slerp(from, to, std::fmin(1.0f, maxDegrees / ang));
}

Vector3 Quaternion::EulerAngles() const {
  Matrix4x4 r = Matrix4x4::Rotate(Normalized());
  // For the Ry * Rx * Rz product, m[1][2] is -sin(x). Rounding may push it just past 1, where asin
  // would return NaN.
  float s = Mathf::Clamp(-r.m[1][2], -1.0f, 1.0f);
  float ex = std::asin(s);
  float ey, ez;
  if (std::fabs(s) < 0.9999995f) {
    // Both arguments carry the same factor cos(x), which is positive here and cancels inside
    // atan2.
    ey = std::atan2(r.m[0][2], r.m[2][2]);
    ez = std::atan2(r.m[1][0], r.m[1][1]);
  } else {
    // Gimbal lock: yaw and roll share one axis; put it all in yaw.
    ez = 0.0f;
    // Only yaw minus roll survives at x = +90, and yaw plus roll at x = -90, hence the sign
    // switch. Euler(90, 50, 20) reads back as about (90, 30, 0).
    ey = std::atan2(s > 0 ? r.m[0][1] : -r.m[0][1], r.m[0][0]);
  }
  return {Mathf::WrapDegrees(ex * Mathf::Rad2Deg), Mathf::WrapDegrees(ey * Mathf::Rad2Deg),
          Mathf::WrapDegrees(ez * Mathf::Rad2Deg)};
}

void Quaternion::ToAngleAxis(float& degrees, Vector3& axis) const {
  Quaternion q = Normalized();
  // Choosing the sign with w >= 0 keeps the reported angle within [0, 180].
  if (q.w < 0) q = {-q.x, -q.y, -q.z, -q.w};
  degrees = 2.0f * std::acos(Mathf::Clamp(q.w, -1.0f, 1.0f)) * Mathf::Rad2Deg;
  float s = std::sqrt(std::fmax(0.0f, 1.0f - q.w * q.w));
  // With almost no rotation the axis is undefined, so +x stands in and the result is still a unit
  // vector.
  axis = s < 1e-6f ? Vector3::Right() : Vector3{q.x / s, q.y / s, q.z / s};
}

Matrix4x4 Matrix4x4::Zero() {
  // A default Matrix4x4 is the identity, so the diagonal has to be cleared explicitly.
  Matrix4x4 r;
  for (auto& row : r.m)
    for (float& v : row) v = 0;
  return r;
}

Matrix4x4 Matrix4x4::Translate(const Vector3& t) {
  Matrix4x4 r;
  r.m[0][3] = t.x;
  r.m[1][3] = t.y;
  r.m[2][3] = t.z;
  return r;
}

// Assumes a unit quaternion and does not normalise; any other length yields a matrix that is not a
// pure rotation.
Matrix4x4 Matrix4x4::Rotate(const Quaternion& q) {
  Matrix4x4 r;
  float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
  float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
  float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
  r.m[0][0] = 1 - 2 * (yy + zz);
  r.m[0][1] = 2 * (xy - wz);
  r.m[0][2] = 2 * (xz + wy);
  r.m[1][0] = 2 * (xy + wz);
  r.m[1][1] = 1 - 2 * (xx + zz);
  r.m[1][2] = 2 * (yz - wx);
  r.m[2][0] = 2 * (xz - wy);
  r.m[2][1] = 2 * (yz + wx);
  r.m[2][2] = 1 - 2 * (xx + yy);
  return r;
}

Matrix4x4 Matrix4x4::Scale(const Vector3& s) {
  Matrix4x4 r;
  r.m[0][0] = s.x;
  r.m[1][1] = s.y;
  r.m[2][2] = s.z;
  return r;
}

// Equals Translate * Rotate * Scale without the two products: scaling the columns of the rotation
// scales a point before it is turned.
Matrix4x4 Matrix4x4::TRS(const Vector3& t, const Quaternion& q, const Vector3& s) {
  Matrix4x4 r = Rotate(q);
  for (int i = 0; i < 3; ++i) {
    r.m[i][0] *= s.x;
    r.m[i][1] *= s.y;
    r.m[i][2] *= s.z;
  }
  r.m[0][3] = t.x;
  r.m[1][3] = t.y;
  r.m[2][3] = t.z;
  return r;
}

Matrix4x4 Matrix4x4::Perspective(float fovYDeg, float aspect, float n, float f) {
  Matrix4x4 r = Zero();
  float t = 1.0f / std::tan(fovYDeg * kDeg2Rad * 0.5f);
  r.m[0][0] = t / aspect;
  r.m[1][1] = t;
  r.m[2][2] = -(f + n) / (f - n);
  r.m[2][3] = -2.0f * f * n / (f - n);
  // Copies -z into w for the later divide. With n = 1 and f = 3, z = -1 maps to depth -1 and z =
  // -3 to +1. The planes must differ and aspect must not be 0.
  r.m[3][2] = -1.0f;
  return r;
}

// Maps the box onto [-1, 1] on each axis and leaves w at 1. With l = 0 and rt = 800, x = 400 lands
// on 0.
Matrix4x4 Matrix4x4::Ortho(float l, float rt, float b, float t, float n, float f) {
  Matrix4x4 r;
  r.m[0][0] = 2.0f / (rt - l);
  r.m[1][1] = 2.0f / (t - b);
  r.m[2][2] = -2.0f / (f - n);
  r.m[0][3] = -(rt + l) / (rt - l);
  r.m[1][3] = -(t + b) / (t - b);
  r.m[2][3] = -(f + n) / (f - n);
  return r;
}

// In the product, `o` is applied to a point first and this matrix second.
Matrix4x4 Matrix4x4::operator*(const Matrix4x4& o) const {
  Matrix4x4 r = Zero();
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += m[i][k] * o.m[k][j];
      r.m[i][j] = s;
    }
  return r;
}

Vector4 Matrix4x4::operator*(const Vector4& v) const {
  return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z + m[0][3] * v.w,
          m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z + m[1][3] * v.w,
          m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z + m[2][3] * v.w,
          m[3][0] * v.x + m[3][1] * v.y + m[3][2] * v.z + m[3][3] * v.w};
}

Vector3 Matrix4x4::MultiplyPoint(const Vector3& p) const {
  Vector4 r = *this * Vector4{p.x, p.y, p.z, 1.0f};
  // A point with w = 0 has no finite projection; it is returned undivided instead of as
  // infinities.
  float w = r.w == 0.0f ? 1.0f : r.w;
  return {r.x / w, r.y / w, r.z / w};
}

// Ignores the bottom row, so it matches MultiplyPoint only for matrices whose bottom row is (0, 0,
// 0, 1), not for Perspective.
Vector3 Matrix4x4::MultiplyPoint3x4(const Vector3& p) const {
  return {m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z + m[0][3],
          m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z + m[1][3],
          m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z + m[2][3]};
}

// For directions and offsets: translation is left out, while rotation and scale still apply.
Vector3 Matrix4x4::MultiplyVector(const Vector3& v) const {
  return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z, m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
          m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
}

Matrix4x4 Matrix4x4::Transpose() const {
  Matrix4x4 r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) r.m[i][j] = m[j][i];
  return r;
}

Matrix4x4 Matrix4x4::Inverse() const {
  // Gauss-Jordan with partial pivoting; a singular matrix gives the zero matrix.
  double a[4][8];
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      // The left half starts as this matrix and the right half as the identity. Row operations
      // that turn the left into the identity turn the right into the inverse.
      a[i][j] = m[i][j];
      a[i][j + 4] = i == j ? 1.0 : 0.0;
    }
  for (int c = 0; c < 4; ++c) {
    // Taking the largest remaining entry in the column as pivot limits rounding error and avoids
    // dividing by a zero on the diagonal.
    int p = c;
    for (int r = c + 1; r < 4; ++r)
      if (std::fabs(a[r][c]) > std::fabs(a[p][c])) p = r;
    if (std::fabs(a[p][c]) < 1e-20) return Zero();
    if (p != c)
      for (int j = 0; j < 8; ++j) std::swap(a[p][j], a[c][j]);
    double inv = 1.0 / a[c][c];
    for (int j = 0; j < 8; ++j) a[c][j] *= inv;
    for (int r = 0; r < 4; ++r) {
      if (r == c) continue;
      // Copied first, because the loop below overwrites a[r][c] when j reaches c.
      double f = a[r][c];
      if (f == 0.0) continue;
      for (int j = 0; j < 8; ++j) a[r][j] -= f * a[c][j];
    }
  }
  Matrix4x4 r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) r.m[i][j] = static_cast<float>(a[i][j + 4]);
  return r;
}

Quaternion Matrix4x4::Rotation() const {
  // Normalising the columns strips the scale, leaving the unit axes FromBasis needs.
  Vector3 xa = GetColumn3(0).Normalized(), ya = GetColumn3(1).Normalized(), za = GetColumn3(2).Normalized();
  return FromBasis(xa, ya, za);
}

// Exact comparison without tolerance; a matrix holding a NaN is not equal even to itself.
bool Matrix4x4::operator==(const Matrix4x4& o) const {
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      if (m[i][j] != o.m[i][j]) return false;
  return true;
}

}  // namespace tv
