/*
 * Feeds the engine model fixed inputs and compares the answers with worked-out numbers, with no
 * scene or physics running. One group of tests covers the target: levers, reverse drive, braking,
 * pitch corrections and stall changes. Another covers how the output closes on that target through
 * a response rate picked from PlaneConfig. The rest check height readings, the camera's near clip
 * and the rules that lock special abilities. The functions are called on the class itself, so the
 * state a rule depends on, such as being stalled already, goes in as an argument.
 */
#include <gtest/gtest.h>

#include "flight/EngineModel.h"

using namespace tv;

namespace {
EngineModel::TargetInputs Running(float throttle) {
  EngineModel::TargetInputs in;
  in.IsEngineStarted = true;
  in.ThrottleMiddle = throttle;
  in.ThrottleLeft = in.ThrottleRight = throttle;
  return in;
}
// Starts from Running and lifts it to an altimeter reading of 400, clear of the low-height cut-off
// at 50. SpeedRatio is derived from speed, so 120 gives 0.8; a negative speed gives a negative
// ratio, which a case must overwrite if it wants otherwise.
EngineModel::TargetInputs Flying(float throttle, float eulerX, float speed) {
  auto in = Running(throttle);
  in.IsOnGround = false;
  in.PublicAltitude = 400;
  in.EulerX = eulerX;
  in.PlaneSpeed = speed;
  in.SpeedRatio = speed / 150;
  return in;
}
}  // namespace

TEST(EngineModel, TargetFollowsTheLevers) {
  struct Case {
    EngineModel::TargetInputs in;
    float want;
    const char* what;
  };
  auto off = Running(1);
  off.IsEngineStarted = false;
  // The side levers average (1 + 0.5) / 2 = 0.75. The middle lever is held at 0, so a model that
  // read it for a twin would return 0 and fail.
  auto twin = Running(0);
  twin.TotalEngines = 2;
  twin.ThrottleLeft = 1;
  twin.ThrottleRight = 0.5f;
  twin.ThrottleMiddle = 0;
  auto reverse = Running(0.6f);
  reverse.IsDrivingGearForward = false;
  auto brakeSlow = Flying(1, 0, 10);
  brakeSlow.IsBraking = true;
  auto brakeFast = Flying(1, 0, 100);
  brakeFast.IsBraking = true;
  // Flying would give a ratio of -30 / 150 = -0.2, so the ratio is replaced with a positive 0.2.
  // The sign of PlaneSpeed alone must then turn the braking thrust round to +1.
  auto brakeBackwards = Flying(1, 0, -30);
  brakeBackwards.SpeedRatio = 0.2f;
  brakeBackwards.IsBraking = true;
  // Copied from the fast braking case, so only the engine state differs. Braking still yields -1
  // in the air with the engine off, and the further copy on the ground yields 0.
  auto offBraking = brakeFast;
  offBraking.IsEngineStarted = false;
  auto offBrakingGround = offBraking;
  offBrakingGround.IsOnGround = true;
  Case cases[] = {
      {off, 0, "engine off"},
      {Running(0.7f), 0.7f, "single engine: middle lever"},
      {twin, 0.75f, "twin: mean of the side levers"},
      {reverse, -0.6f, "reverse drive"},
      {brakeSlow, 0, "reverse thrust when slow"},
      {brakeFast, -1, "reverse thrust"},
      {brakeBackwards, 1, "reverse thrust moving backwards"},
      {offBraking, -1, "engine off, airborne reverse thrust"},
      {offBrakingGround, 0, "engine off on the ground"},
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(EngineModel::Target(c.in).EngineTarget, c.want) << c.what;
}

// With a throttle of 0.5, the expected loss is nothing at 15 degrees nose up, 1.0 at 30 and 1.5 at
// 35, so the target may go below zero. Nose down adds thrust, more with the gear up, and the
// result stops at 2. EulerX wraps, so 330 means 30 degrees up while 30 means 30 degrees down.
TEST(EngineModel, AttitudeCorrectionsOnlyAirborneAboveFiftyOnTheAltimeter) {
  struct Case {
    float eulerX;
    bool gearDown;
    int alt;
    bool ground;
    float want;
    const char* what;
  } cases[] = {
      {330, true, 40, false, 0.5f, "low: exactly the throttle"},
      {330, true, 400, true, 0.5f, "on the ground: exactly the throttle"},
      {330, true, 400, false, 0.5f - 1.0f, "nose 30 up"},
      {325, true, 400, false, 0.5f - 1.5f, "nose at the pitch limit"},
      {345, true, 400, false, 0.5f, "nose 15 up: none"},
      {30, true, 400, false, 0.5f + 0.1f, "nose 30 down, gear down"},
      {30, false, 400, false, 0.5f + 0.2f, "nose 30 down, gear up"},
      {50, true, 400, false, 0.5f + 0.5f + 1.0f / 3, "steep dive"},
      {80, true, 400, false, 2.0f, "vertical dive: capped"},
  };
  for (const Case& c : cases) {
    // A speed of 120 is far above the stall limit of 50, so the steep nose-up rows can also demand
    // that no stall change is reported.
    auto in = Flying(0.5f, c.eulerX, 120);
    in.IsLandingGearDown = c.gearDown;
    in.PublicAltitude = c.alt;
    in.IsOnGround = c.ground;
    auto r = EngineModel::Target(in);
    EXPECT_NEAR(r.EngineTarget, c.want, 1e-4f) << c.what;
    EXPECT_EQ(r.Stall, EngineModel::StallChange::None) << c.what;
  }
  // Reverse drive at full throttle gives -1, and the nose-high loss of 1.5 is still subtracted,
  // giving -2.5. Lowering the pitch limit to 25 while the nose is at 35 does not push the loss
  // past 1.5.
  auto full = Flying(0, 330, 120);
  full.IsDrivingGearForward = false;
  full.ThrottleMiddle = 1;
  full.EulerX = 325;
  full.MaxPitchAngle = 25;
  EXPECT_FLOAT_EQ(EngineModel::Target(full).EngineTarget, -2.5f);
}

// The result is a change, not a state: an aircraft that is already stalled and still slow reports
// None. Recovery needs either speed above 50 with the nose high or the nose more than 20 degrees
// down; levelling out at speed 10 is not enough.
TEST(EngineModel, NoseHighStallAndRecovery) {
  struct Case {
    float eulerX, speed;
    bool stalled;
    EngineModel::StallChange want;
    const char* what;
  } cases[] = {
      {330, 50, false, EngineModel::StallChange::Stalled, "slow and nose high"},
      {330, 40, true, EngineModel::StallChange::None, "stays stalled"},
      {330, 51, true, EngineModel::StallChange::Recovered, "speed back above 50"},
      {330, 51, false, EngineModel::StallChange::None, "fast enough"},
      {0, 10, true, EngineModel::StallChange::None, "level: the stall persists"},
      {25, 10, true, EngineModel::StallChange::Recovered, "nose down past 20"},
      {25, 10, false, EngineModel::StallChange::None, "nose down, not stalled"},
  };
  for (const Case& c : cases) {
    auto in = Flying(1, c.eulerX, c.speed);
    in.IsStalled = c.stalled;
    EXPECT_EQ(EngineModel::Target(in).Stall, c.want) << c.what;
  }
  // Slow and nose high, which would stall at 400, but an altimeter reading of 49 is just under the
  // cut-off and suppresses it.
  auto low = Flying(1, 330, 10);
  low.PublicAltitude = 49;
  EXPECT_EQ(EngineModel::Target(low).Stall, EngineModel::StallChange::None);
}

// The target picks the band, and comparing it with the current percentage picks speeding up or
// slowing down. Slowing is set only for a falling output in the air. In reverse the grounded rates
// serve in the air too, and going from -1 to 0 counts as slowing down.
TEST(EngineModel, ResponseTableByBandDirectionAndGround) {
  PlaneConfig c;  // defaults: every cell distinct within its row
  struct Case {
    float target, percent;
    bool forward, ground;
    float want;
    bool slowing;
  } cases[] = {
      {1, 0, true, true, c.AccelSpeedUpMaxGrounded, false},
      {1, 0, true, false, c.AccelSpeedUpMax, false},
      {0.8f, 1, true, true, c.AccelSlowDownMaxGrounded, false},
      {0.8f, 1, true, false, c.AccelSlowDownMax, true},
      {0.6f, 0, true, true, c.AccelSpeedUpMidHighGrounded, false},
      {0.5f, 1, true, true, c.AccelSlowDownMidHighGrounded, false},
      {0.5f, 1, true, false, c.AccelSlowDownMidHigh, true},
      {0.3f, 0.3f, true, false, c.AccelSpeedUpMidLow, false},  // equal counts as rising
      {0.1f, 1, true, true, c.AccelSlowDownMidLowGrounded, false},
      {0.1f, 1, true, false, c.AccelSlowDownMidLow, true},
      {0, 0.5f, true, true, c.AccelSlowDownMinGrounded, false},
      {0, 0.5f, true, false, c.AccelSlowDownMin, true},
      {0.05f, 0, true, true, c.AccelSpeedUpMinGrounded, false},
      {-1, 0, false, true, c.AccelSpeedUpReverseGrounded, false},
      {-1, 0, false, false, c.AccelSpeedUpReverseGrounded, false},
      {0, -1, false, true, c.AccelSlowDownReverseGrounded, false},
      {0, -1, false, false, c.AccelSlowDownReverseGrounded, true},
  };
  for (const Case& k : cases) {
    auto r = EngineModel::PickResponse(c, k.target, k.percent, k.forward, k.ground);
    EXPECT_FLOAT_EQ(r.Multiplier, k.want) << k.target << " " << k.percent << " " << k.forward << k.ground;
    EXPECT_EQ(r.Slowing, k.slowing) << k.target << " " << k.percent << " " << k.forward << k.ground;
  }
}

// Output moves from its second argument towards its third by a share of the gap, the share being
// frame time times rate. Falling from 1 to 0.5 in 0.02 s covers 0.5 * 0.02 * 0.15 = 0.0015 in the
// air and 0.5 * 0.02 * 1.2 = 0.012 on the ground. A share above 1, such as 100 * 0.3, must be cut
// to 1.
TEST(EngineModel, OutputFollowsTheTarget) {
  PlaneConfig c;
  c.AccelerationSpeed = 0.3f;
  // Rising on the ground: Lerp(0, 1, dt * 0.3 * 1).
  EXPECT_NEAR(EngineModel::Output(c, 0, 1, 0.02f, true, true), 0.006f, 1e-6f);
  // Falling in the air slows by the output gap: rate 0.3 * 1 * (1 - 1 * 0.5).
  EXPECT_NEAR(EngineModel::Output(c, 1, 0.5f, 0.02f, true, false), 1 - 0.5f * 0.02f * 0.15f, 1e-6f);
  // Falling on the ground uses the plain rate: MidHigh grounded 4.
  EXPECT_NEAR(EngineModel::Output(c, 1, 0.5f, 0.02f, true, true), 1 - 0.5f * 0.02f * 1.2f, 1e-6f);
  // A negative slowing rate (output above 1 and a target above 1 after a dive boost) holds.
  EXPECT_FLOAT_EQ(EngineModel::Output(c, 1.8f, 1.5f, 0.02f, true, false), 1.8f);
  // A long frame never overshoots.
  EXPECT_FLOAT_EQ(EngineModel::Output(c, 0, 1, 100, true, true), 1);
  // Over many frames the output settles on the target.
  float e = 0;
  // Each frame closes about 0.005 of the remaining gap, so after 3000 frames, some 50 seconds, far
  // less than the allowed 0.001 is left.
  for (int i = 0; i < 3000; ++i) e = EngineModel::Output(c, e, 1, 0.0167f, true, true);
  EXPECT_NEAR(e, 1, 1e-3f);
}

TEST(EngineModel, AltimeterAndAltitudeMeasure) {
  struct Case {
    float alt;
    int want;
  } rounding[] = {{0, 0}, {0.625f, 2}, {0.875f, 4}, {12.5f, 50}, {-3, -12}, {3e9f, 2147483647}};
  // The altimeter shows four times the height, rounded with halves going to the even number: 0.625
  // becomes 2.5 and then 2, while 0.875 becomes 3.5 and then 4. A height of 3e9 would overflow an
  // int, so it stops at the largest one.
  for (const Case& c : rounding) EXPECT_EQ(EngineModel::PublicAltitude(c.alt), c.want) << c.alt;

  // A ray hit gives its distance less 0.05, never below 0, and a grounded aircraft with a hit
  // reads 0. Without a hit the fixed height is returned even when grounded, as the last row shows.
  struct A {
    bool hit;
    float dist;
    bool ground;
    float fixed;
    float want;
  } alts[] = {
      {true, 10, false, 200, 9.95f}, {true, 0.01f, false, 200, 0}, {true, 10, true, 200, 0},
      {false, 0, false, 321, 321},   {false, 0, true, 5, 5},
  };
  for (const A& a : alts) {
    EngineModel::AltitudeInputs in{a.hit, a.dist, a.ground, a.fixed};
    EXPECT_NEAR(EngineModel::Altitude(in), a.want, 1e-4f);
  }
  EXPECT_EQ(EngineModel::NearClip(50, 500, false), 0);
  EXPECT_EQ(EngineModel::NearClip(500, 50, false), 0);
  EXPECT_EQ(EngineModel::NearClip(500, 500, true), 0);
  // The clip distance is a tenth of the first argument, 500 * 0.1 = 50, and not of the second,
  // which would give 60.
  EXPECT_FLOAT_EQ(EngineModel::NearClip(500, 600, false), 50);
}

TEST(EngineModel, SpecialAbilitiesAndLocks) {
  // The range runs one past each end of the ids 0 to 11, so -1 and 12 check that an unknown
  // aircraft has no special.
  for (int id = -1; id < 13; ++id) {
    bool want = id == 0 || id == 2 || id == 6 || id == 7 || id == 8 || id == 9 || id == 11;
    EXPECT_EQ(EngineModel::PlaneHasSpecial(id), want) << id;
  }
  using L = EngineModel::LockChange;
  // Only a change is reported, so a row already in the right state expects None. Aircraft 6 and 8
  // lock on the ground or at 0.05 and unlock in the air at 0.2; 0 and 9 are left alone by this
  // rule.
  struct Case {
    int id;
    bool ground;
    float q;
    bool locked;
    L want;
  } cases[] = {
      {6, true, 0.5f, false, L::Lock},  {6, false, 0.05f, false, L::Lock}, {8, false, 0.2f, true, L::Unlock},
      {6, false, 0.2f, false, L::None}, {6, true, 0.5f, true, L::None},    {0, true, 0, false, L::None},
      {9, true, 0, false, L::None},
  };
  for (const Case& c : cases) EXPECT_EQ(EngineModel::SpecialLockRule(c.id, c.ground, c.q, c.locked), c.want) << c.id;

  EXPECT_EQ(EngineModel::LockedSpecialMessage(6, true, 0.5f), "必须离开地面才能使用发动机反推!");
  EXPECT_EQ(EngineModel::LockedSpecialMessage(8, false, 0.05f), "速度太低，无法安全使用发动机反推!");
  EXPECT_EQ(EngineModel::LockedSpecialMessage(8, false, 0.5f), "");
  EXPECT_EQ(EngineModel::LockedSpecialMessage(2, false, 0.5f), "必须离地更高才能喷水!");
  EXPECT_EQ(EngineModel::LockedSpecialMessage(7, true, 0), "必须离地更高才能喷水!");
  EXPECT_EQ(EngineModel::LockedSpecialMessage(9, false, 0.5f), "货物已经下降!");
  EXPECT_EQ(EngineModel::LockedSpecialMessage(0, false, 0.5f), "");
}
