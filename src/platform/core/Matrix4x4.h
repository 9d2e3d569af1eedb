#pragma once
#include "platform/core/Quaternion.h"

namespace tv {

// Column-vector convention: p' = M * p; m[row][col].
struct Matrix4x4 {
  float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

  static Matrix4x4 Identity() { return {}; }
  static Matrix4x4 Zero();
  static Matrix4x4 Translate(const Vector3& t);
  static Matrix4x4 Rotate(const Quaternion& q);
  static Matrix4x4 Scale(const Vector3& s);
  static Matrix4x4 TRS(const Vector3& t, const Quaternion& r, const Vector3& s);
  // OpenGL-style perspective (camera looks down -z in clip space; see the renderer for the flip).
  static Matrix4x4 Perspective(float fovYDeg, float aspect, float zNear, float zFar);
  static Matrix4x4 Ortho(float left, float right, float bottom, float top, float zNear, float zFar);

  Matrix4x4 operator*(const Matrix4x4& o) const;
  Vector4 operator*(const Vector4& v) const;
  Vector3 MultiplyPoint(const Vector3& p) const;  // with the projective divide
  Vector3 MultiplyPoint3x4(const Vector3& p) const;
  Vector3 MultiplyVector(const Vector3& v) const;
  Matrix4x4 Inverse() const;
  Matrix4x4 Transpose() const;
  Quaternion Rotation() const;  // of the upper 3x3, assumed orthonormal after removing scale
  Vector3 GetColumn3(int c) const { return {m[0][c], m[1][c], m[2][c]}; }
  bool operator==(const Matrix4x4& o) const;
};

}  // namespace tv
