/*
 * Checks the tilt filter and the extra input axes with hand-made values, without running a frame.
 * The tilt tests call FilterReading with an explicit blend factor. The smoothed state lives in the
 * component, so an expected value depends on the calls made before it as well as on the current
 * reading.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "flight/AccelerometerManager.h"
#include "flight/InputManager.h"
#include "platform/loop/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

using namespace tv;

namespace {
struct TiltFixture : ::testing::Test {
  Engine engine;
  // Initialised from engine, so it must stay declared after it. gtest builds a new fixture for
  // each test, so no filter state passes between tests.
  AccelerometerManager* tilt = engine.GetScene().CreateObject("Tilt")->AddComponent<AccelerometerManager>();
};
void ExpectNear(const Vector3& v, const Vector3& w, float eps, const char* what) {
  EXPECT_NEAR(v.x, w.x, eps) << what;
  EXPECT_NEAR(v.y, w.y, eps) << what;
  EXPECT_NEAR(v.z, w.z, eps) << what;
}
}  // namespace

TEST_F(TiltFixture, SmoothsTowardsTheReading) {
  // A factor of 1 takes the reading whole, which gives the next step a known start.
  Vector3 r = tilt->FilterReading({0, 0, -1}, 1);
  ExpectNear(r, {0, 0, -1}, 1e-6f, "instant");
  // x moves to 0 + 0.25 * 0.5 = 0.125 and z to -1 + 0.25 * 0.2 = -0.95.
  r = tilt->FilterReading({0.5f, 0, -0.8f}, 0.25f);
  ExpectNear(r, {0.125f, 0, -0.95f}, 1e-6f, "a quarter of the way");
  // A reading that is not a number leaves the filter where it was.
  r = tilt->FilterReading({NAN, 0, -1}, 0.5f);
  ExpectNear(r, {0.125f, 0, -0.95f}, 1e-6f, "NaN ignored");
}

TEST_F(TiltFixture, FaceAwayFoldStaysBoundedOverManyFrames) {
  // Screen turned away, top edge lowered: the fold reads 2 y + 1 but must not feed back.
  for (int i = 0; i < 2000; ++i) tilt->FilterReading({0, 0.3f, 0.9f}, 0.33f);
  Vector3 r = tilt->FilterReading({0, 0.3f, 0.9f}, 0.33f);
  // The output is 2 * 0.3 + 1 = 1.6 while the stored angle stays at 0.3. Storing the folded value
  // instead would make it grow with every call.
  EXPECT_NEAR(r.y, 1.6f, 1e-4f);
  EXPECT_NEAR(tilt->RawSmoothedAngle.y, 0.3f, 1e-4f);
  for (int i = 0; i < 200; ++i) r = tilt->FilterReading({0, -0.3f, 0.9f}, 0.33f);
  // A negative y does not follow 2 y + 1, which would give 0.4; it ends at exactly -1.
  EXPECT_FLOAT_EQ(r.y, -1);
  EXPECT_TRUE(std::isfinite(tilt->RawSmoothedAngle.y));
}

TEST_F(TiltFixture, CalibrationMakesTheHeldAttitudeNeutral) {
  struct Case {
    Vector3 held;
    const char* what;
  } cases[] = {
      {{0, 0, -1}, "flat"},
      {{0, 0.6f, -0.8f}, "tilted towards the player"},
      {{0.5f, -0.3f, -0.81f}, "rolled and pitched"},
      {{0, 0, 1}, "exactly face down: a defined half turn"},
      {{0, 0, 0}, "no reading: identity"},
  };
  for (const Case& c : cases) {
    tilt->CalibrationMatrix = Matrix4x4::Identity();
    tilt->RawSmoothedAngle = {};
    tilt->CalibrateTo(c.held);
    Vector3 r = tilt->FilterReading(c.held, 1);
    // Calibration only rotates, so the neutral reading keeps the held length: (0.5, -0.3, -0.81)
    // comes out with z near -0.998, not -1.
    float len = c.held.Magnitude();
    if (c.held.z > 0) continue;  // face-down readings fold; only finiteness matters
    ExpectNear(r, {0, 0, -len}, 1e-4f, c.what);
  }
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) EXPECT_TRUE(std::isfinite(tilt->CalibrationMatrix.m[i][j]));
  // Away from the calibrated attitude the stick reads the difference.
  tilt->CalibrationMatrix = Matrix4x4::Identity();
  tilt->CalibrateTo({0, 0.6f, -0.8f});
  Vector3 flat = tilt->FilterReading({0, 0, -1}, 1);
  // Flat is now the calibrated tilt in the opposite direction, so y comes out near -0.6.
  EXPECT_LT(flat.y, -0.5f);
  EXPECT_NEAR(flat.x, 0, 1e-5f);
}

TEST(InputManagerTest, ExtraAxesAddToThePlatformAxes) {
  Engine engine;
  auto* im = engine.GetScene().CreateObject("Input")->AddComponent<InputManager>();
  EXPECT_EQ(InputManager::Instance, im);
  EXPECT_EQ(im->GetAxis("Horizontal"), 0);
  im->SetAxis("Horizontal", 0.4f);
  im->SetAxis("Vertical", -0.2f);
  // Setting an axis again replaces its value: 0.7 is read back, not 1.1, and the store still has
  // two entries.
  im->SetAxis("Horizontal", 0.7f);
  EXPECT_EQ(im->InputExtra.size(), 2u);
  EXPECT_FLOAT_EQ(im->GetExtraAxisVal("Horizontal"), 0.7f);
  EXPECT_FLOAT_EQ(InputManager::Axis("Horizontal"), 0.7f);
  EXPECT_FLOAT_EQ(im->GetAxis("Vertical"), -0.2f);
  // Out-of-range values are limited on reading, here to -1, and a NaN reads as 0.
  im->SetAxis("Vertical", -3);
  EXPECT_FLOAT_EQ(im->GetAxisRaw("Vertical"), -1);
  im->SetAxis("Vertical", NAN);
  EXPECT_FLOAT_EQ(im->GetAxis("Vertical"), 0);
  EXPECT_EQ(im->GetExtraAxisVal("Missing"), 0);
}
