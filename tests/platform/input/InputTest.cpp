/*
 * Drives the input system without a window: events are injected, a headless frame step makes them
 * visible, and the static Input facade or the system itself is read back. Covered are key and
 * stick axes, the Back action, touches with their phases and samples, the mouse as a touch, and
 * the phone tilt emulated from keys or stick. Injected events wait for the next step, so a check
 * placed before it still sees the previous frame. Several events queued before one step share a
 * frame.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/input/InputSystem.h"

namespace tv {
namespace {

using P = Touch::TouchPhase;

// An engine with only the input system, stepped at 0.1 s so the axis ramps are round numbers.
struct InputFixture : ::testing::Test {
  // Declaration order matters: the input reference and the driver are both initialised from the
  // engine. The engine takes ownership of the system, so the reference stays usable while the
  // fixture lives.
  Engine engine;
  InputSystem& input = engine.AddSystem(std::make_unique<InputSystem>());
  HeadlessDriver driver{engine, 0.1};

  // Injects the press or release without stepping, so that a test decides which events fall into
  // the same frame.
  void Hold(std::initializer_list<KeyCode> keys, bool down = true) {
    for (KeyCode k : keys) input.InjectKey(k, down);
  }
};

TEST_F(InputFixture, RawAxesFromKeysAndStick) {
  struct Case {
    const char* name;
    std::vector<KeyCode> keys;
    Vector2 stick;
    float horizontal, vertical;
  };
  const Case cases[] = {
      {"nothing", {}, {}, 0, 0},
      {"right arrow", {KeyCode::RightArrow}, {}, 1, 0},
      {"A is left", {KeyCode::A}, {}, -1, 0},
      {"left and right cancel", {KeyCode::LeftArrow, KeyCode::D}, {}, 0, 0},
      {"W pushes the nose down", {KeyCode::W}, {}, 0, 1},
      {"down arrow pulls up", {KeyCode::DownArrow}, {}, 0, -1},
      {"d-pad", {KeyCode::GamepadDpadRight, KeyCode::GamepadDpadDown}, {}, 1, -1},
      {"stick inside the dead zone", {}, {0.1f, -0.1f}, 0, 0},
      {"stick rescaled past the dead zone", {}, {0.575f, 1.0f}, 0.5f, 1.0f},
      {"stick pulled back", {}, {-1.0f, -1.0f}, -1, -1},
      {"larger of keys and stick wins", {KeyCode::LeftArrow}, {0.575f, 0}, -1, 0},
  };
  // The stick case 0.575 reads 0.5, which fits a linear rescale from a dead zone of 0.15: (0.575 -
  // 0.15) / 0.85 = 0.5. The other axis stays at 1, so the axes are rescaled separately.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Keys held by the previous case would otherwise leak into this one; the stick is overwritten
    // below.
    input.ReleaseAll();
    for (KeyCode k : c.keys) input.InjectKey(k, true);
    input.SetGamepadStick(c.stick.x, c.stick.y);
    driver.Step();
    EXPECT_NEAR(Input::GetAxisRaw("Horizontal"), c.horizontal, 1e-5f);
    EXPECT_NEAR(Input::GetAxisRaw("Vertical"), c.vertical, 1e-5f);
  }
}

TEST_F(InputFixture, SmoothedAxisRampsFallsAndSnapsOnReverse) {
  // Each step is 0.1 s at 3 units per second.
  struct Step {
    const char* what;
    std::vector<std::pair<KeyCode, bool>> keys;
    float expected;
  };
  const Step steps[] = {
      {"press right", {{KeyCode::RightArrow, true}}, 0.3f},
      {"hold", {}, 0.6f},
      {"hold", {}, 0.9f},
      {"hold: clamps at 1", {}, 1.0f},
      {"release: falls back", {{KeyCode::RightArrow, false}}, 0.7f},
      {"press right again", {{KeyCode::RightArrow, true}}, 1.0f},
      {"reverse: snaps through 0", {{KeyCode::RightArrow, false}, {KeyCode::LeftArrow, true}}, -0.3f},
      {"release", {{KeyCode::LeftArrow, false}}, 0.0f},
  };
  // The table is one continuous run, so each value builds on the last: 1.0 falls by 0.3 to 0.7 on
  // release, and a reversal from 1.0 drops to 0 first and then moves 0.3 the other way within the
  // same frame.
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    // Release and opposite press are injected before a single step, so no frame without a key lies
    // between them.
    for (auto [k, down] : s.keys) input.InjectKey(k, down);
    driver.Step();
    EXPECT_NEAR(Input::GetAxis("Horizontal"), s.expected, 1e-4f);
  }
  EXPECT_FLOAT_EQ(Input::GetAxis("Vertical"), 0.0f);
}

TEST_F(InputFixture, UnknownAxisReadsZeroAndLogsOnce) {
  Log::Capture cap;
  EXPECT_EQ(Input::GetAxis("Throttle"), 0.0f);
  EXPECT_EQ(Input::GetAxisRaw("Throttle"), 0.0f);
  int errors = 0;
  // The comparison counts as 0 or 1. Both reads fail on the same name, yet one error is expected.
  for (auto& e : cap.Entries()) errors += e.Type == LogType::Error;
  EXPECT_EQ(errors, 1);
  EXPECT_TRUE(cap.Contains(LogType::Error, "Throttle"));
}

// Back belongs to the release of Escape or the gamepad's B and lasts one frame. Holding the key
// must not repeat it.
TEST_F(InputFixture, BackFiresOnReleaseOnly) {
  Hold({KeyCode::Escape});
  driver.Step();
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
  EXPECT_FALSE(Input::BackPressed());
  driver.Step();
  EXPECT_TRUE(Input::GetKey(KeyCode::Escape));
  EXPECT_FALSE(Input::GetKeyDown(KeyCode::Escape));
  EXPECT_FALSE(Input::BackPressed());
  Hold({KeyCode::Escape}, false);
  driver.Step();
  EXPECT_TRUE(Input::BackPressed());
  EXPECT_TRUE(Input::GetKeyUp(KeyCode::Escape));
  driver.Step();
  EXPECT_FALSE(Input::BackPressed());

  // Losing focus while Escape is held lets go without a Back.
  Hold({KeyCode::Escape});
  driver.Step();
  // Clears the held key without a normal release, which would have counted as Back in the next
  // frame.
  input.ReleaseAll();
  driver.Step();
  EXPECT_FALSE(Input::GetKey(KeyCode::Escape));
  EXPECT_FALSE(Input::BackPressed());
  // A press and release inside one frame still counts once.
  Hold({KeyCode::Escape});
  Hold({KeyCode::Escape}, false);
  driver.Step();
  EXPECT_TRUE(Input::BackPressed());
  // The gamepad's B does the same.
  Hold({KeyCode::GamepadB});
  driver.Step();
  Hold({KeyCode::GamepadB}, false);
  driver.Step();
  EXPECT_TRUE(Input::BackPressed());
}

TEST_F(InputFixture, TwoTouchesKeepTheirOwnIdsAndPhases) {
  input.InjectPointer(1, P::Began, {100, 600});
  input.InjectPointer(2, P::Began, {1100, 500});
  driver.Step();
  ASSERT_EQ(Input::TouchCount(), 2);
  EXPECT_EQ(Input::GetTouch(0).Id, 1);
  EXPECT_EQ(Input::GetTouch(1).Id, 2);
  EXPECT_EQ(Input::GetTouch(0).Phase, P::Began);

  input.InjectPointer(1, P::Moved, {130, 580});
  input.InjectPointer(1, P::Moved, {150, 570});
  driver.Step();
  const Touch* one = input.FindTouch(1);
  const Touch* two = input.FindTouch(2);
  ASSERT_TRUE(one && two);
  EXPECT_EQ(one->Phase, P::Moved);
  EXPECT_EQ(one->Position, Vector2(150, 570));
  // The delta spans the whole frame, not the last event: from (100, 600) to (150, 570) is (50,
  // -30). The press position stays where the finger landed.
  EXPECT_EQ(one->DeltaPosition, Vector2(50, -30));
  EXPECT_EQ(one->PressPosition, Vector2(100, 600));
  // A touch without events this frame is reported as stationary with a zero delta, so its last
  // movement doesn't linger.
  EXPECT_EQ(two->Phase, P::Stationary);
  EXPECT_EQ(two->DeltaPosition, Vector2(0, 0));

  input.InjectPointer(2, P::Moved, {1000, 500});
  input.InjectPointer(1, P::Ended, {150, 570});
  driver.Step();
  EXPECT_EQ(input.FindTouch(1)->Phase, P::Ended);
  EXPECT_EQ(input.FindTouch(2)->Phase, P::Moved);
  ASSERT_EQ(Input::PointerSamples().size(), 2u);
  // Samples keep the order of injection, so the move of finger 2 comes before the release of
  // finger 1 although finger 1 was pressed first.
  EXPECT_EQ(Input::PointerSamples()[0].Id, 2);
  EXPECT_EQ(Input::PointerSamples()[1].Phase, P::Ended);

  // An ended touch is visible for one frame and is then removed, which shifts finger 2 to index 0.
  // Code that follows a finger over several frames must use its id, not its index.
  driver.Step();
  ASSERT_EQ(Input::TouchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).Id, 2);
  EXPECT_EQ(Input::GetTouch(0).Phase, P::Stationary);
  EXPECT_EQ(Input::GetTouch(5).Id, -1);  // out of range is harmless
}

TEST_F(InputFixture, QuickTapKeepsBothSamplesAndStrayPointerEventsAreDropped) {
  input.InjectPointer(3, P::Moved, {10, 10});  // never pressed
  input.InjectPointer(3, P::Began, {10, 10});
  input.InjectPointer(3, P::Ended, {12, 10});
  driver.Step();
  // The move before the press is dropped, leaving the press and the release.
  ASSERT_EQ(Input::PointerSamples().size(), 2u);
  EXPECT_EQ(Input::PointerSamples()[0].Phase, P::Began);
  EXPECT_EQ(Input::PointerSamples()[1].Phase, P::Ended);
  // The touch holds just its latest phase, so a tap within one frame shows its press in the
  // samples alone.
  EXPECT_EQ(input.FindTouch(3)->Phase, P::Ended);
  input.InjectPointer(3, P::Ended, {12, 10});  // a second release
  driver.Step();
  EXPECT_TRUE(Input::PointerSamples().empty());
  EXPECT_EQ(Input::TouchCount(), 0);
}

TEST_F(InputFixture, MouseIsTouchZeroWhileTheLeftButtonIsHeld) {
  input.InjectMouseMove({5, 5});
  driver.Step();
  // Moving the mouse without a button updates its position but creates no touch.
  EXPECT_EQ(Input::TouchCount(), 0);
  EXPECT_EQ(Input::MousePosition(), Vector2(5, 5));
  input.InjectMouseButton(0, true, {20, 30});
  input.InjectPointer(1, P::Began, {400, 400});
  driver.Step();
  ASSERT_NE(input.FindTouch(Touch::MouseId), nullptr);
  EXPECT_TRUE(input.FindTouch(Touch::MouseId)->IsMouse);
  input.InjectMouseMove({25, 30});
  driver.Step();
  // Measured from the press at (20, 30), not from the hover at (5, 5).
  EXPECT_EQ(input.FindTouch(Touch::MouseId)->DeltaPosition, Vector2(5, 0));
  // Focus loss cancels every pointer.
  input.ReleaseAll();
  driver.Step();
  // Canceled rather than Ended lets a reader tell a lost pointer from a deliberate release.
  EXPECT_EQ(input.FindTouch(Touch::MouseId)->Phase, P::Canceled);
  EXPECT_EQ(input.FindTouch(1)->Phase, P::Canceled);
  EXPECT_FALSE(Input::GetMouseButton(0));
}

bool IsUnit(Vector3 v) { return std::fabs(v.Magnitude() - 1.0f) < 1e-5f; }
// The dead band absorbs float error: at a roll of 90 degrees the z part may come out as a tiny
// number instead of 0.
int Sign(float v, float eps = 1e-4f) { return v > eps ? 1 : (v < -eps ? -1 : 0); }

TEST(TiltEmulatorTest, GravityIsAUnitVectorWithTheScreenAxesSigns) {
  struct Case {
    float roll, pitch;
    int sx, sy, sz;
  };
  const Case cases[] = {
      {0, 0, 0, 0, -1},                       // flat, face up
      {30, 0, 1, 0, -1},                      // right edge lowered
      {-30, 0, -1, 0, -1},                    // left edge lowered
      {0, 30, 0, 1, -1},                      // top edge lowered (nose down)
      {0, -45, 0, -1, -1},                    // top edge raised
      {40, 40, 1, 1, -1},  {90, 0, 1, 0, 0},  // on its right edge
      {0, 120, 0, 1, 1},                      // tipped past upright: the screen faces away
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "roll " << c.roll << " pitch " << c.pitch);
    // Gravity is given in screen axes: x toward the right edge, y toward the top edge, and
    // negative z into the screen of a phone lying face up.
    Vector3 g = TiltEmulator::GravityFor(c.roll, c.pitch);
    EXPECT_TRUE(IsUnit(g));
    EXPECT_EQ(Sign(g.x), c.sx);
    EXPECT_EQ(Sign(g.y), c.sy);
    EXPECT_EQ(Sign(g.z), c.sz);
  }
}

TEST_F(InputFixture, EmulatedPhoneTiltsWithTheKeysAndEasesBack) {
  EXPECT_EQ(Input::Acceleration(), Vector3(0, 0, -1));
  Hold({KeyCode::RightArrow, KeyCode::W});
  driver.Step(10);  // 1 s at 90 degrees per second reaches the 45 degree limit
  EXPECT_NEAR(input.Tilt().RollDegrees(), 45.0f, 1e-3f);
  EXPECT_NEAR(input.Tilt().PitchDegrees(), 45.0f, 1e-3f);
  Vector3 g = Input::Acceleration();
  EXPECT_TRUE(IsUnit(g));
  // The bounds are loose because the share of each axis depends on how roll and pitch are
  // combined; signs and unit length are what count.
  EXPECT_GT(g.x, 0.4f);
  EXPECT_GT(g.y, 0.4f);
  EXPECT_LT(g.z, -0.4f);

  Hold({KeyCode::RightArrow, KeyCode::W}, false);
  // Three steps land inside the return to level, which shows that the tilt eases back instead of
  // jumping.
  driver.Step(3);
  float easing = input.Tilt().RollDegrees();
  EXPECT_GT(easing, 0.0f);
  EXPECT_LT(easing, 45.0f);
  driver.Step(30);
  EXPECT_NEAR(Input::Acceleration().z, -1.0f, 1e-5f);

  // The gamepad stick tilts toward a proportional angle.
  input.SetGamepadStick(-1.0f, 0.0f);
  // A full deflection to the left corresponds to the whole limit of 45 degrees, and ten steps are
  // enough to get there.
  driver.Step(10);
  EXPECT_NEAR(input.Tilt().RollDegrees(), -45.0f, 1e-3f);
  EXPECT_LT(Input::Acceleration().x, -0.5f);
}

TEST_F(InputFixture, InjectedAccelerationOverridesUntilCleared) {
  input.SetAcceleration({0.0f, 0.6f, 0.8f});
  Hold({KeyCode::RightArrow});
  driver.Step(5);
  // The held arrow key would tilt the emulated phone, so an unchanged vector proves that the
  // injected reading wins.
  EXPECT_EQ(Input::Acceleration(), Vector3(0.0f, 0.6f, 0.8f));
  input.SetAcceleration({NAN, 0, 0});  // a broken reading never reaches the game as NaN
  driver.Step();
  // The fallback is the flat phone, not the emulation: with the right arrow still held, the
  // emulation would give a positive x.
  EXPECT_EQ(Input::Acceleration(), Vector3(0, 0, -1));
  input.ClearAcceleration();
  driver.Step();
  EXPECT_GT(Input::Acceleration().x, 0.0f);  // the emulation again
}

TEST(InputFacadeTest, WithoutAnInputSystemEverythingIsIdle) {
  Engine engine;
  HeadlessDriver(engine).Step();
  // The facade is static and shared by the tests of a process, so a null here also needs earlier
  // systems to be gone from it.
  EXPECT_EQ(Input::System(), nullptr);
  EXPECT_EQ(Input::Acceleration(), Vector3(0, 0, -1));
  EXPECT_EQ(Input::GetAxis("Horizontal"), 0.0f);
  EXPECT_FALSE(Input::BackPressed());
  EXPECT_EQ(Input::TouchCount(), 0);
}

}  // namespace
}  // namespace tv
