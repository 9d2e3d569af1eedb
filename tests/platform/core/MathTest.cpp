/*
 * Pins the conventions of the rotation, matrix and scalar maths with values worked out by hand: x
 * right, y up, z forward, angles in degrees. The rotation tests mostly walk a table of cases and
 * compare through two tolerance helpers, one for vectors and one for angles, since float results
 * rarely match to the last bit. Exact equality is kept for whole-number results and for degenerate
 * input such as a zero direction or a singular matrix, where a fixed fallback is expected.
 */
#include <gtest/gtest.h>

#include "platform/core/Matrix4x4.h"

using namespace tv;

namespace {
void ExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}
// Angles compared on the circle, so 359.9999 and 0 agree.
void ExpectAngles(const Vector3& a, const Vector3& b, float eps = 1e-3f) {
  EXPECT_NEAR(Mathf::DeltaAngle(a.x, b.x), 0.0f, eps) << a.x << " vs " << b.x;
  EXPECT_NEAR(Mathf::DeltaAngle(a.y, b.y), 0.0f, eps) << a.y << " vs " << b.y;
  EXPECT_NEAR(Mathf::DeltaAngle(a.z, b.z), 0.0f, eps) << a.z << " vs " << b.z;
}
}  // namespace

TEST(Rotation, AxisSenseMatchesTheFlightConventions) {
  struct Case {
    const char* what;
    Vector3 euler;
    Vector3 axis;
    Vector3 expected;
  } cases[] = {
      {"positive x lowers the nose", {90, 0, 0}, Vector3::Forward(), {0, -1, 0}},
      {"positive y turns right", {0, 90, 0}, Vector3::Forward(), {1, 0, 0}},
      {"positive z raises the right wing", {0, 0, 90}, Vector3::Right(), {0, 1, 0}},
      {"negative x raises the nose", {-30, 0, 0}, Vector3::Forward(), {0, 0.5f, 0.8660254f}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Turning a unit axis exposes the sign of the angle: a pitch of -30 sends forward to (0, sin
    // 30, cos 30) = (0, 0.5, 0.866), so the nose goes up.
    ExpectNear(Quaternion::Euler(c.euler) * c.axis, c.expected);
  }
}

TEST(Rotation, EulerComposesYawThenPitchThenRoll) {
  Quaternion q = Quaternion::Euler(20, 30, 40);
  // Products apply from right to left: the roll about z acts first, then the pitch about x, then
  // the yaw about y. Swapping factors gives a different rotation.
  Quaternion manual = Quaternion::AngleAxis(30, Vector3::Up()) * Quaternion::AngleAxis(20, Vector3::Right()) *
                      Quaternion::AngleAxis(40, Vector3::Forward());
  // q and -q describe the same rotation, so the dot product may come out as 1 or -1.
  EXPECT_NEAR(std::fabs(Quaternion::Dot(q, manual)), 1.0f, 1e-6f);
}

TEST(Rotation, EulerAnglesRoundTripAndWrap) {
  struct Case {
    Vector3 in;
    Vector3 out;
  } cases[] = {
      {{0, 0, 0}, {0, 0, 0}},        {{10, 20, 30}, {10, 20, 30}}, {{-10, -20, -30}, {350, 340, 330}},
      {{45, 180, 0}, {45, 180, 0}},  {{89, 10, 10}, {89, 10, 10}}, {{-89, 200, 300}, {271, 200, 300}},
      {{100, 0, 0}, {80, 180, 180}},  // x beyond 90 reads back through the other branch
      {{0, 725, -370}, {0, 5, 350}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.in.x << "," << c.in.y << "," << c.in.z);
    Vector3 e = Quaternion::Euler(c.in).EulerAngles();
    // Angles read back lie in the half-open range from 0 to 360, so -10 returns as 350 and a full
    // turn must come back as 0.
    for (float v : {e.x, e.y, e.z}) {
      EXPECT_GE(v, 0.0f);
      EXPECT_LT(v, 360.0f);
    }
    ExpectAngles(e, c.out);
  }
}

TEST(Rotation, GimbalLockStillReproducesTheRotation) {
  // At a pitch of 90 or -90 yaw and roll turn about the same line, so 30 and 20 can't be recovered
  // separately. Comparing the rebuilt rotation avoids depending on how they are split.
  for (float x : {90.0f, -90.0f}) {
    Quaternion q = Quaternion::Euler(x, 30, 20);
    Quaternion back = Quaternion::Euler(q.EulerAngles());
    EXPECT_NEAR(std::fabs(Quaternion::Dot(q, back)), 1.0f, 1e-4f) << x;
  }
}

TEST(Rotation, LookRotationRightIsUpCrossForward) {
  struct Case {
    Vector3 fwd, up;
  } cases[] = {
      {{0, 0, 1}, {0, 1, 0}}, {{1, 0, 0}, {0, 1, 0}}, {{0.3f, 0.4f, -0.8f}, {0, 1, 0}}, {{0, 0, 1}, {1, 1, 0}}};
  for (auto& c : cases) {
    Quaternion q = Quaternion::LookRotation(c.fwd, c.up);
    ExpectNear(q * Vector3::Forward(), c.fwd.Normalized());
    // Up need not be perpendicular to forward: for up (1, 1, 0) and forward (0, 0, 1) the cross
    // product is (1, -1, 0), so right tilts down by 45 degrees.
    Vector3 right = Vector3::Cross(c.up, c.fwd).Normalized();
    ExpectNear(q * Vector3::Right(), right);
  }
  EXPECT_EQ(Quaternion::LookRotation(Vector3::Zero()), Quaternion::Identity());
  // Up parallel to forward: still looks along forward.
  ExpectNear(Quaternion::LookRotation(Vector3::Up(), Vector3::Up()) * Vector3::Forward(), Vector3::Up());
}

TEST(Rotation, FromToRotationShortestArcAndDegenerateInputs) {
  struct Case {
    Vector3 from, to;
    float angle;
  } cases[] = {{{0, 0, 1}, {1, 0, 0}, 90},
               {{0, 0, -1}, {0, 0, -1}, 0},
               {{0, 1, 0}, {0, -1, 0}, 180},
               {{1, 0, 0}, {-2, 0, 0}, 180},
               {{0.1f, 0.2f, -1}, {0.5f, 0.5f, 0.5f}, -1}};
  for (auto& c : cases) {
    Quaternion q = Quaternion::FromToRotation(c.from, c.to);
    ExpectNear(q * c.from.Normalized(), c.to.Normalized());
    // A negative angle in the table means that only the landing direction is checked. Opposite
    // vectors have no unique axis, so those cases check the 180 degrees and not the axis.
    if (c.angle >= 0) { EXPECT_NEAR(Quaternion::Angle(Quaternion::Identity(), q), c.angle, 1e-2f); }
  }
  EXPECT_EQ(Quaternion::FromToRotation(Vector3::Zero(), Vector3::Up()), Quaternion::Identity());
  EXPECT_EQ(Quaternion::FromToRotation(Vector3::Up(), Vector3::Zero()), Quaternion::Identity());
}

TEST(Matrix, TrsInverseAndVectorMultiply) {
  Matrix4x4 m = Matrix4x4::TRS({1, 2, 3}, Quaternion::Euler(10, 20, 30), {2, 3, 4});
  Matrix4x4 inv = m.Inverse();
  Vector3 p{5, -6, 7};
  ExpectNear(inv.MultiplyPoint3x4(m.MultiplyPoint3x4(p)), p, 1e-3f);
  // A vector ignores the translation (1, 2, 3): x is scaled by 2 and then rotated. A point would
  // be moved as well.
  ExpectNear(m.MultiplyVector({1, 0, 0}), Quaternion::Euler(10, 20, 30) * Vector3{2, 0, 0});
  // A matrix without an inverse yields the zero matrix.
  EXPECT_EQ(Matrix4x4::Zero().Inverse(), Matrix4x4::Zero());
  Quaternion r = m.Rotation();
  // The scale (2, 3, 4) has to be divided out before the rotation is read, or this dot product
  // would drift from 1.
  EXPECT_NEAR(std::fabs(Quaternion::Dot(r, Quaternion::Euler(10, 20, 30))), 1.0f, 1e-5f);
}

TEST(Scalars, LerpInverseLerpClampAndRounding) {
  EXPECT_FLOAT_EQ(Mathf::Lerp(0, 10, 1.5f), 10);
  EXPECT_FLOAT_EQ(Mathf::Lerp(0, 10, -1), 0);
  // Equal ends would divide by zero, so the result is defined as 0.
  EXPECT_FLOAT_EQ(Mathf::InverseLerp(5, 5, 7), 0);
  EXPECT_FLOAT_EQ(Mathf::InverseLerp(0, 10, 20), 1);
  EXPECT_FLOAT_EQ(Mathf::InverseLerp(10, 0, 2.5f), 0.75f);
  struct R {
    double in;
    // Halves round to the even neighbour: 0.5 gives 0, 1.5 and 2.5 both give 2. The values just
    // beside 2.5 show that this applies to exact ties.
    int out;
  } rounds[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {3.5, 4}, {-0.5, 0}, {-1.5, -2}, {2.4999, 2}, {2.5001, 3}};
  for (auto& r : rounds) EXPECT_EQ(Mathf::RoundToInt(r.in), r.out) << r.in;
  EXPECT_EQ(Mathf::RoundToInt(std::nan("")), 0);
  EXPECT_FLOAT_EQ(Mathf::Repeat(-30, 360), 330);
  EXPECT_FLOAT_EQ(Mathf::Repeat(std::nanf(""), 360), 0);
  // Folding keeps angles above -180 and up to 180 inclusive: 190 - 360 = -170, while -180 becomes
  // 180.
  EXPECT_FLOAT_EQ(Mathf::FoldDegrees(190), -170);
  EXPECT_FLOAT_EQ(Mathf::FoldDegrees(180), 180);
  EXPECT_FLOAT_EQ(Mathf::FoldDegrees(-180), 180);
}
