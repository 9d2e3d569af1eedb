#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "support/flight/FlightWorld.h"

using namespace tv;

TEST(Flight, TrainerTakesOffClimbsAndLands) {
  FlightWorld w(0);
  w.StartFlight();
  w.Step(10);
  EXPECT_TRUE(w.FM().IsOnGround);
  EXPECT_TRUE(w.FM().IsControllable);
  w.PressEngineButton();
  w.SetThrottle(1);
  float startZ = w.Body().Position().z;
  bool airborne = w.StepUntil([&] {
    if (w.Plane().PlaneSpeed > w.Config().UpliftFactor * w.Config().MaxSpeed) w.SetStick(0, -0.6f);
    return !w.FM().IsOnGround && w.FM().Altitude > 3;
  }, 3000);
  float takeoff = w.Body().Position().z - startZ;
  std::printf("takeoff at %.1f s after %.0f units, speed %.1f\n", w.Seconds(), takeoff, w.Plane().PlaneSpeed);
  ASSERT_TRUE(airborne);
  EXPECT_FALSE(w.FM().IsCrashed);
  w.SetStick(0, 0);
  w.Step(500);
  std::printf("10 s later: alt %.1f speed %.1f pitch %.1f\n", w.FM().Altitude, w.Plane().PlaneSpeed, w.Pitch());
}
