/*
 * Checks the flight model's arithmetic as plain functions: numbers go in, numbers come out, with
 * no scene or physics body involved. Most tests walk a table of cases and compare against values
 * worked out by hand. The rotation tests fill a RotationInputs, call Rotation once and read the
 * separate roll, pitch and smoothed-roll parts of the result as well as the combined Target, so
 * that one effect can be judged apart from the others. Fields a test leaves alone keep the
 * struct's defaults, and many expected numbers depend on those defaults.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "flight/FlightModel.h"

using namespace tv;

namespace {
// Absolute tolerance, fit for rates well below 1. The smallest non-zero rotation expected here is
// about 0.005. Tests on large angles or forces use a wider one, because neighbouring floats there
// lie further apart than this.
constexpr float Eps = 1e-5f;

void ExpectVec(const Vector3& v, const Vector3& want, const char* what) {
  EXPECT_NEAR(v.x, want.x, Eps) << what;
  EXPECT_NEAR(v.y, want.y, Eps) << what;
  EXPECT_NEAR(v.z, want.z, Eps) << what;
}

// An airborne aircraft flying level along +z at a tenth of its speed scale above the nose-drop
// speed, with the engine at full output: scale S = 0.45 * dt / 0.033.
FlightModel::RotationInputs Airborne() {
  // The time step, the 25° bank limit and the 35° pitch limit are not set here, so the expected
  // values below rely on the struct's defaults. Changing a default shifts those results.
  FlightModel::RotationInputs in;
  in.EnginePercent = 1;
  in.IsOnGround = false;
  in.PlaneSpeed = 100;
  // Set by hand and not derived from PlaneSpeed, so a test can change one without the other. It is
  // the trailing 0.5 factor in the airborne pitch expectations.
  in.SpeedRatio = 0.5f;
  return in;
}
// At the default step this is 0.45 * 0.02 / 0.033, about 0.2727. The default must match the time
// step in RotationInputs, or the expectations built on it drift from the model.
float FullScale(float dt = 0.02f) { return 0.45f * dt / 0.033f; }
}  // namespace

// The range is open at -180 and closed at 180: 180 stays, while -180 comes back as 180. Several
// turns are removed at once, so 730 gives 10 and -725 gives -5. NaN and the infinities give 0,
// which keeps a bad angle from spreading into later sums.
TEST(FlightModel, FixedDegreesBringsAnglesIntoHalfOpenRange) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    float in, want;
  } cases[] = {
      {0, 0},      {90, 90},    {180, 180}, {180.5f, -179.5f}, {359, -1}, {360, 0}, {-90, -90},
      {-180, 180}, {-181, 179}, {730, 10},  {-725, -5},        {nan, 0},  {inf, 0}, {-inf, 0},
  };
  // Floats near 730 are about 6e-5 apart, coarser than Eps, hence the wider tolerance.
  for (const Case& c : cases) EXPECT_NEAR(FlightModel::FixedDegrees(c.in), c.want, 1e-3f) << c.in;
}

TEST(FlightModel, RollPercentAndValidRollFollowTheCommandedSide) {
  // Positive z raises the right wing (left bank); direction 1 measures towards positive z.
  struct Case {
    // Euler angle in 0..360, so a right bank shows up as a large value: 347.5 is 12.5° to the
    // right. That is 0 percent for direction 1 and 12.5 / 25 = 0.5 for direction 2.
    float z;
    int dir;
    float maxRoll;
    float percent;
    // The limit itself is already invalid: 25 of 25 gives percent 1 and false. With a zero limit
    // nothing is valid, not even level flight, and percent is 1 when banked to that side and 0
    // when level.
    bool valid;
  } cases[] = {
      {0, 1, 25, 0, true},      {12.5f, 1, 25, 0.5f, true},  {25, 1, 25, 1, false},  {40, 1, 25, 1, false},
      {347.5f, 1, 25, 0, true}, {347.5f, 2, 25, 0.5f, true}, {335, 2, 25, 1, false}, {10, 2, 25, 0, true},
      {10, 1, 0, 1, false},     {350, 2, 0, 1, false},       {0, 2, 0, 0, false},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(FlightModel::RollPercent(c.z, c.dir, c.maxRoll), c.percent, Eps) << c.z << " dir " << c.dir;
    EXPECT_EQ(FlightModel::IsValidRoll(c.z, c.dir, c.maxRoll), c.valid) << c.z << " dir " << c.dir;
    EXPECT_TRUE(std::isfinite(FlightModel::RollPercent(c.z, c.dir, c.maxRoll)));
  }
}

TEST(FlightModel, SpeedRatioGuardsAnAuthoredZeroSpeedScale) {
  EXPECT_FLOAT_EQ(FlightModel::SpeedRatio(75, 150), 0.5f);
  // A negative speed keeps its sign, so rolling backwards gives a negative ratio and is not
  // clamped to 0.
  EXPECT_FLOAT_EQ(FlightModel::SpeedRatio(-15, 150), -0.1f);
  EXPECT_EQ(FlightModel::SpeedRatio(75, 0), 0);
  EXPECT_EQ(FlightModel::SpeedRatio(75, -1), 0);
}

// The expected values fit the fourth power of the engine value, held between 0.2 and 0.45, times
// k. For 0.75 that is 0.31640625; 0.82 gives about 0.452 and hits the cap. The even power makes -1
// behave like 1.
TEST(FlightModel, RotationScaleHasAFloorAndACap) {
  const float k = 0.02f / 0.033f;
  struct Case {
    float e, want;
  } cases[] = {
      {0, 0.2f * k},      {0.5f, 0.2f * k}, {0.67f, 0.2f * k}, {0.75f, 0.31640625f * k},
      {0.82f, 0.45f * k}, {1, 0.45f * k},   {-1, 0.45f * k},   {2, 0.45f * k},
  };
  // 0.67 to the fourth is about 0.2015, slightly over the floor the table names. The difference
  // after scaling is about 0.0009, so this check needs more room than Eps.
  for (const Case& c : cases) EXPECT_NEAR(FlightModel::RotationScale(c.e, 0.02f), c.want, 2e-3f) << c.e;
}

TEST(FlightModel, StickIsHeldAtZeroForTwoSecondsThenSmoothed) {
  struct Case {
    Vector2 current, raw;
    // Below 2 the result is zero whatever the current stick holds; exactly 2 already smooths. From
    // then on a step closes 2 * dt of the gap: 0.04 from centre to full at 0.02 s.
    float time;
    Vector2 want;
  } cases[] = {
      {{0.5f, 0.5f}, {1, 1}, 0, {0, 0}},
      {{0.5f, 0.5f}, {1, 1}, 1.99f, {0, 0}},
      {{0, 0}, {1, -1}, 2, {0.04f, -0.04f}},
      {{0, 0}, {3, -7}, 5, {0.04f, -0.04f}},  // raw input beyond the rim reads as full
      {{1, 1}, {0, 0}, 5, {0.96f, 0.96f}},
  };
  for (const Case& c : cases) {
    Vector2 v = FlightModel::SmoothStick(c.current, c.raw, 0.02f, c.time);
    EXPECT_NEAR(v.x, c.want.x, Eps) << c.time;
    EXPECT_NEAR(v.y, c.want.y, Eps) << c.time;
  }
  // A long frame jumps straight to the input rather than overshooting.
  Vector2 v = FlightModel::SmoothStick({0, 0}, {1, 1}, 0.6f, 5);
  // Here 2 * 0.6 is 1.2; without a limit on the blend the stick would land at 1.2, outside its
  // range.
  EXPECT_FLOAT_EQ(v.x, 1);
}

TEST(FlightModel, TiltReadingMapsToStick) {
  // x is doubled and y multiplied by four, then both are held to -1..1: 0.25 gives 0.5 and 0.1
  // gives 0.4. In the second reading -1.6 and 2 are cut to -1 and 1.
  Vector2 s = FlightModel::TiltToStick({0.25f, 0.1f, -0.9f});
  EXPECT_FLOAT_EQ(s.x, 0.5f);
  EXPECT_FLOAT_EQ(s.y, 0.4f);
  s = FlightModel::TiltToStick({-0.8f, 0.5f, -0.3f});
  EXPECT_FLOAT_EQ(s.x, -1);
  EXPECT_FLOAT_EQ(s.y, 1);
}

// The sign of the engine value flips the steering, as when backing up, and zero output gives no
// steering. Small output is not simply proportional: 0.05 still yields 0.1. Speed halves the rate
// at 25 and leaves a remainder of 0.05 at 50 and beyond, so steering never fades out completely in
// these cases.
TEST(FlightModel, NoseWheelSteeringFollowsDriveDirectionAndFadesWithSpeed) {
  struct Case {
    float x, e, speed, want;
  } cases[] = {
      {1, 1, 0, 0.3f},   {1, -1, 0, -0.3f},  {-1, 1, 0, -0.3f}, {1, 0.05f, 0, 0.1f}, {1, 1, 25, 0.15f},
      {1, 1, 50, 0.05f}, {1, 1, 200, 0.05f}, {0, 1, 0, 0},      {1, 0, 0, 0},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(FlightModel::SteeringRate(c.x, c.e, c.speed), c.want, Eps) << c.x << " " << c.e << " " << c.speed;
}

TEST(FlightModel, GroundSteeringNeedsGearDownOrWater) {
  struct Case {
    bool gear, water;
    float wantYaw;
  } cases[] = {
      {true, false, 0.3f},
      {false, false, 0},
      {false, true, 0.3f},
      {true, true, 0.3f},
  };
  for (const Case& c : cases) {
    FlightModel::RotationInputs in;
    in.IsOnGround = true;
    in.EnginePercent = 1;
    in.Stick = {1, 0};
    in.IsLandingGearDown = c.gear;
    in.IsOverWater = c.water;
    in.MaxRoll = 0;  // no turn from bank, so only steering acts on yaw
    auto r = FlightModel::Rotation(in);
    EXPECT_NEAR(r.Target.y, c.wantYaw, Eps) << c.gear << c.water;
    // No roll command on the ground.
    ExpectVec(r.Roll, Vector3::Zero(), "roll");
  }
}

TEST(FlightModel, BankCommandUprightAndInverted) {
  // The command for a full 25° of bank error, about 0.2045. Upright, the stick asks for a bank
  // angle and the command follows what is still missing: half right wants 12.5°, so at 347.5
  // nothing remains, while full right still lacks 12.5° and gets half the gain.
  const float gain = 25 * FullScale() * 0.03f;
  // roll (−z component): + x means the negative forward axis (right wing down).
  struct Case {
    float x, z;
    float wantRollZ;
    const char* what;
  } cases[] = {
      {0.5f, 0, -gain * 0.5f, "upright half right from level"},
      {0.5f, 347.5f, 0, "upright half right at half bank: done"},
      {1, 347.5f, -gain * 0.5f, "upright full right at half bank"},
      {-0.5f, 0, gain * 0.5f, "upright half left"},
      {-0.5f, 12.5f, 0, "upright half left at half left bank"},
      {0.3f, 180, 0, "inverted small deflection: nothing"},
      {-0.3f, 180, 0, "inverted small deflection left: nothing"},
      {0.5f, 180, -gain * 0.5f, "inverted right"},
      {-0.5f, 180, -gain * 0.5f, "inverted left rolls the same way as right"},
      {0, 0, 0, "centred"},
  };
  for (const Case& c : cases) {
    auto in = Airborne();
    in.Stick = {c.x, 0};
    in.EulerZ = c.z;
    auto r = FlightModel::Rotation(in);
    EXPECT_NEAR(r.Roll.z, c.wantRollZ, Eps) << c.what;
    EXPECT_NEAR(r.Roll.x, 0, Eps) << c.what;
  }
}

TEST(FlightModel, RollContributionIsSmoothedAndDroppedPastTheLimit) {
  auto in = Airborne();
  in.Stick = {1, 0};
  in.MaxRoll = 25;
  auto r = FlightModel::Rotation(in);
  // Twice smoothed at 5 dt: a tenth of the command the first step.
  EXPECT_NEAR(r.PlaneRollValue.z, r.Roll.z * 0.1f, Eps);
  // Past the bank limit on the commanded side the smoothed roll no longer enters the target.
  in.EulerZ = 330;  // 30° right bank
  // Seeds the smoothed roll from an earlier step with a clearly non-zero value. Without it, a
  // Target.z near zero would not show whether the contribution had been dropped.
  in.PlaneRollValue = {0, 0, -1};
  auto past = FlightModel::Rotation(in);
  in.EulerZ = 340;  // 20° right bank: within the limit
  auto within = FlightModel::Rotation(in);
  EXPECT_NEAR(within.Target.z, within.PlaneRollValue.z, Eps);
  EXPECT_NEAR(past.Target.z, 0, Eps);
}

// A 25° bank equals the default limit and so gives the full turn rate, 0.2727 * 0.3 or about
// 0.082, towards the low wing. At 120 and 180 the aircraft counts as inverted and bank produces no
// yaw.
TEST(FlightModel, TurnFollowsBankOnlyUpright) {
  struct Case {
    float z;
    float wantYaw;
  } cases[] = {
      {0, 0}, {335, FullScale() * 0.3f * 1.0f}, {25, -FullScale() * 0.3f}, {180, 0}, {120, 0},
  };
  for (const Case& c : cases) {
    auto in = Airborne();
    in.EulerZ = c.z;
    in.PlaneSpeed = 200;  // no nose drop, so y is the yaw alone
    auto r = FlightModel::Rotation(in);
    EXPECT_NEAR(r.Target.y, c.wantYaw, Eps) << c.z;
  }
}

TEST(FlightModel, PitchInTheAirFadesAtThePitchLimit) {
  // About 0.0545. Positive pitch is nose down, so a pull is negative; full pull from level is -G *
  // 0.5, about -0.027. The authority falls linearly to zero at 35°, and a push beyond the small
  // threshold is strengthened by 1.2.
  const float G = FullScale() * 0.2f;
  struct Case {
    float y, eulerX;
    float want;
    const char* what;
  } cases[] = {
      {-1, 0, -G * 0.5f, "pull from level"},
      {-1, 342.5f, -G * 0.5f * 0.5f, "pull at half the nose-up limit"},
      {-1, 325, 0, "pull at the nose-up limit"},
      {-1, 300, 0, "pull beyond the limit"},
      {1, 0, G * 1.2f * 0.5f, "push with boost from level"},
      {1, 17.5f, G * 1.2f * 0.5f * 0.5f, "push at half the nose-down limit"},
      {1, 35, 0, "push at the nose-down limit"},
      {1, 340, G * 1.2f * 0.5f, "push while nose up is not limited"},
      {0.04f, 0, G * 0.04f * 0.5f, "below the boost threshold"},
  };
  for (const Case& c : cases) {
    auto in = Airborne();
    in.Stick = {0, c.y};
    in.EulerX = c.eulerX;
    auto r = FlightModel::Rotation(in);
    EXPECT_NEAR(r.Pitch.x, c.want, Eps) << c.what;
  }
  // A limit of 90 or more is no limit.
  auto in = Airborne();
  in.Stick = {0, -1};
  // This is 60° nose up, where the default limit left no pull in the table above.
  in.EulerX = 300;
  in.MaxPitchAngle = 90;
  EXPECT_NEAR(FlightModel::Rotation(in).Pitch.x, -G * 0.5f, Eps);
  // A zero limit holds the nose at level instead of dividing by zero.
  in.MaxPitchAngle = 0;
  EXPECT_NEAR(FlightModel::Rotation(in).Pitch.x, 0, Eps);
  in.EulerX = 0;
  // Exactly at level the nose has not passed even a zero limit, so the pull still gets its full
  // value.
  EXPECT_NEAR(FlightModel::Rotation(in).Pitch.x, -G * 0.5f, Eps);
}

// The drop fits G * (80 - speed) / 32: 1.25 G at 40, 2.5 G at rest, nothing from 80 up. It stops
// once the nose is 61° down. Inverted, the sign turns round so that the nose still falls towards
// the ground.
TEST(FlightModel, LowSpeedDropsTheNose) {
  const float G = FullScale() * 0.2f;
  struct Case {
    float speed, eulerX, eulerZ;
    float want;
  } cases[] = {
      {40, 0, 0, G * 1.25f * 2 * 0.5f},    {0, 0, 0, G * 2.5f}, {80, 0, 0, 0}, {120, 0, 0, 0}, {40, 61, 0, 0},
      {40, 0, 180, -G * 1.25f * 2 * 0.5f},
  };
  for (const Case& c : cases) {
    auto in = Airborne();
    in.PlaneSpeed = c.speed;
    in.SpeedRatio = 0;  // the stick term scales with Q; isolate the drop
    in.EulerX = c.eulerX;
    in.EulerZ = c.eulerZ;
    auto r = FlightModel::Rotation(in);
    EXPECT_NEAR(r.Pitch.x, c.want, Eps) << c.speed << " " << c.eulerX;
  }
}

TEST(FlightModel, GroundPitchAuthorityGrowsToTheUpliftRatio) {
  const float G = 0.2f * (0.02f / 0.033f) * 0.2f;  // engine idle: floor scale
  struct Case {
    // On the ground the authority is q / UpliftFactor, capped at 1: 0.2 / 0.4 gives half, and 0.9
    // gives no more than 0.4 does.
    float q, want;
  } cases[] = {{0, 0}, {0.2f, -G * 0.5f}, {0.4f, -G}, {0.9f, -G}};
  for (const Case& c : cases) {
    FlightModel::RotationInputs in;
    in.IsOnGround = true;
    in.Stick = {0, -1};
    in.SpeedRatio = c.q;
    in.UpliftFactor = 0.4f;
    EXPECT_NEAR(FlightModel::Rotation(in).Pitch.x, c.want, Eps) << c.q;
  }
  // Reversing: no pitch on the ground or in the air.
  FlightModel::RotationInputs in;
  in.IsOnGround = true;
  // With the same stick and a ratio of 0.4 the forward case reaches full authority, so the zero
  // pitch comes from this flag alone.
  in.IsDrivingGearForward = false;
  in.Stick = {0, -1};
  in.SpeedRatio = 0.4f;
  in.UpliftFactor = 0.4f;
  ExpectVec(FlightModel::Rotation(in).Pitch, Vector3::Zero(), "reverse");
}

TEST(FlightModel, DifferentialThrustOnlyWithSeveralEngines) {
  auto in = Airborne();
  in.PlaneSpeed = 200;
  in.ThrottleLeft = 1;
  in.ThrottleRight = 0;
  in.MaxRoll = 25;
  in.TotalEngines = 2;
  auto two = FlightModel::Rotation(in);
  in.TotalEngines = 1;
  auto one = FlightModel::Rotation(in);
  // Both runs differ only in the engine count, so subtracting them cancels everything but the
  // thrust term: 0.125 of yaw and -0.09 of roll.
  Vector3 d = two.Target - one.Target;
  ExpectVec(d, Vector3(0, 0.25f * 0.5f, -0.18f * 0.5f), "left engine ahead yaws right and banks right");
}

TEST(FlightModel, MalfunctionJitterAndTurbulenceDisturbRollAndPitch) {
  auto in = Airborne();
  in.PlaneSpeed = 200;
  in.Jitter = 0.6f;
  auto r = FlightModel::Rotation(in);
  const float G = FullScale() * 0.2f;
  // A third of the jitter acts like stick deflection: 0.6 / 3 is 0.2, times G and the speed ratio,
  // about 0.0055.
  EXPECT_NEAR(r.Pitch.x, G * (0.6f / 3) * 0.5f, Eps);
  // The gust (t - J) along the nose, twice smoothed at 5 dt.
  EXPECT_NEAR(r.PlaneRollValue.z, -0.6f * 0.1f * 0.1f, Eps);
  EXPECT_NEAR(FlightModel::TurbulenceAmplitude(0.5f, 6), 0.6f, Eps);
  EXPECT_NEAR(FlightModel::TurbulenceAmplitude(0.5f, 0), 0, Eps);
}

// Lift is the weight times q / UpliftFactor, capped at the weight, so 0.35 / 0.4 carries 0.875 W.
// Touch-down, or being slow above 6000, turns it into a full -W. Sink is fall speed * W * 10 * (1
// - 3q), never negative: at q 0.1 and fall speed 0.1 it is 6867. A fall speed of 5 would give
// 490500 and is cut to 150000.
TEST(FlightModel, LiftPressDownCeilingAndSink) {
  const float W = 9810;
  struct Case {
    float q;
    bool touchDown;
    int alt;
    float falling;
    float lift, sink;
    const char* what;
  } cases[] = {
      {0, false, 0, 0, 0, 0, "standing"},
      {0.2f, false, 100, 0, W * 0.5f, 0, "half the uplift ratio"},
      {0.4f, false, 100, 0, W, 0, "at the uplift ratio"},
      {0.9f, false, 100, 0, W, 0, "capped at the weight"},
      {0.9f, true, 0, 0, -W, 0, "pressed onto the runway after a valid touch-down"},
      {0.2f, false, 6001, 0, -W, 0, "slow above the ceiling sinks"},
      {0.2f, false, 6000, 0, W * 0.5f, 0, "at the ceiling: still lift"},
      {0.35f, false, 7000, 0, W * 0.875f, 0, "fast enough above the ceiling"},
      {0, false, 100, 0.1f, 0, 0.1f * W * 10, "falling slowly: sink"},
      {0.1f, false, 100, 0.1f, W * 0.25f, 0.1f * W * 0.7f * 10, "sink fades with speed"},
      {0.34f, false, 100, 1, W * 0.85f, 0, "no sink from a third of the speed scale"},
      {0, false, 100, 5, 0, 150000, "sink capped"},
  };
  for (const Case& c : cases) {
    FlightModel::LiftInputs in;
    in.SpeedRatio = c.q;
    in.UpliftFactor = 0.4f;
    in.Weight = W;
    in.HasMadeValidLandingTouchDown = c.touchDown;
    in.PublicAltitude = c.alt;
    in.FallingSpeed = c.falling;
    auto r = FlightModel::Lift(in);
    // Floats near 150000 are about 0.016 apart, so Eps cannot be used for forces.
    EXPECT_NEAR(r.Lift, c.lift, 0.5f) << c.what;
    EXPECT_NEAR(r.Sink, c.sink, 0.5f) << c.what;
  }
  // Without a mass there is no weight and no lift at all.
  FlightModel::LiftInputs none;
  none.SpeedRatio = 1;
  EXPECT_EQ(FlightModel::Lift(none).Vertical(), 0);
}

TEST(FlightModel, DampingCases) {
  struct Case {
    bool crashed, controllable, ground;
    float speed, target;
    bool gear;
    float angular, linear;
    // Separates a drag of 0 that is meant to be set, as in the air with the gear up, from the
    // crashed and frozen cases, where the 0 is not a drag to set.
    bool setsDrag;
    float drag;
    const char* what;
  } cases[] = {
      {true, true, false, 100, 1, true, 0.98f, 1, false, 0, "crashed: angular only"},
      {false, false, true, 0, 0, true, 0.98f, 1, false, 0, "frozen before the start"},
      {false, true, false, 100, 1, true, 0.99f, 0.96f, true, 0.2f, "air, gear down"},
      {false, true, false, 100, 1, false, 0.99f, 0.96f, true, 0, "air, gear up"},
      {false, true, false, -5, 1, true, 0.99f, 0.96f, true, 0, "air, sliding backwards"},
      {false, true, true, 50, 1, true, 0.99f, 0.96f, true, 0.2f, "ground, rolling under power"},
      {false, true, true, 50, 1, false, 0.99f, 0.96f, true, 2, "ground, belly"},
      {false, true, true, 5, 0, true, 0.99f, 0.9f, true, 0.2f, "slow, throttle closed: stop quickly"},
      {false, true, true, 9.5f, 0.1f, true, 0.99f, 0.95f, true, 0.2f, "slow, almost closed"},
      {false, true, true, 9.7f, 0, true, 0.99f, 0.96f, true, 0.2f, "capped at the normal factor"},
      {false, true, true, 5, 0.2f, true, 0.99f, 0.96f, true, 0.2f, "slow under power"},
      {false, true, true, -3, 0, true, 0.99f, 0.96f, true, 0.2f, "rolling back"},
      {false, true, true, 10, 0, true, 0.99f, 0.96f, true, 0.2f, "at 10: not slow"},
  };
  for (const Case& c : cases) {
    auto r = FlightModel::Damping(c.crashed, c.controllable, c.ground, c.speed, c.target, c.gear);
    EXPECT_FLOAT_EQ(r.AngularFactor, c.angular) << c.what;
    EXPECT_NEAR(r.LinearFactor, c.linear, Eps) << c.what;
    EXPECT_EQ(r.SetsDrag, c.setsDrag) << c.what;
    EXPECT_FLOAT_EQ(r.Drag, c.drag) << c.what;
  }
}

TEST(FlightModel, ThrustIsMassIndependentAcceleration) {
  // No mass is passed in. The result is force * percent * dt / 50: 14560 * 0.02 is 291.2, which
  // gives 5.824.
  ExpectVec(FlightModel::ThrustDeltaV({0, 0, 1}, 14560, 1, 0.02f), {0, 0, 5.824f}, "full");
  ExpectVec(FlightModel::ThrustDeltaV({1, 0, 0}, 10000, -0.5f, 0.02f), {-2, 0, 0}, "reverse half");
}

TEST(FlightModel, WindContrailAndHardLanding) {
  EXPECT_NEAR(FlightModel::WindVolume(0.5f, 0), 0.5f, Eps);
  EXPECT_NEAR(FlightModel::WindVolume(0.5f, 100), 0.7f, Eps);
  EXPECT_NEAR(FlightModel::WindVolume(0.95f, 20), 1, Eps);
  EXPECT_NEAR(FlightModel::ContrailAlpha(0.3f), 0, Eps);
  EXPECT_NEAR(FlightModel::ContrailAlpha(0.6f), 0.2f, Eps);
  EXPECT_NEAR(FlightModel::ContrailAlpha(1.2f), 0.5f, Eps);
  // Gravity comes in negative and the threshold out positive: 0.03 * 9.81 is 0.2943, halved with
  // the gear up.
  EXPECT_NEAR(FlightModel::HardLandingThreshold(0.03f, -9.81f, true), 0.2943f, Eps);
  EXPECT_NEAR(FlightModel::HardLandingThreshold(0.03f, -9.81f, false), 0.14715f, Eps);
  // Neighbouring floats near 98100 are about 0.008 apart, which calls for the wider tolerance.
  EXPECT_NEAR(FlightModel::HardLandingThreshold(10000, -9.81f, true), 98100, 0.01f);
}
