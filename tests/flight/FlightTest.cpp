#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "flight/PlanePartHandler.h"
#include "platform/core/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"
#include "content/aircraft/AircraftBuilder.h"
#include "support/flight/FlightWorld.h"

using namespace tv;

namespace {
void PrintLine(int id, const Autopilot::Report& r) {
  std::printf("aircraft %d: takeoff_distance=%.0f top_speed=%.1f landing_roll=%.0f result=%s\n", id, r.TakeoffDistance,
              r.TopSpeed, r.LandingRoll, r.Landed ? "landed" : (r.Crashed ? "crashed" : "failed"));
}
}  // namespace

TEST(Flight, TrainerFliesTheCircuitAndLands) {
  FlightWorld w(0);
  w.StartFlight();
  w.Step(5);
  EXPECT_TRUE(w.FM().IsOnGround);
  Autopilot pilot(w.FM(), w.Plane(), w.PilotControls());
  auto r = w.FlyCircuit(pilot);
  PrintLine(0, r);
  EXPECT_TRUE(r.Landed) << r.Note << " (phase " << Autopilot::PhaseName(pilot.Phase()) << ")";
  EXPECT_FALSE(w.FM().IsCrashed);
  EXPECT_GT(r.TakeoffDistance, 50);
  EXPECT_LE(r.TakeoffDistance, 800) << "a light aircraft leaves the ground within 800 units";
  EXPECT_NEAR(r.TopSpeed, w.Config().MaxSpeed, w.Config().MaxSpeed * 0.1f);
  const Vector3 p = w.Body().Position();
  EXPECT_LT(std::fabs(p.x), FlightWorld::RunwayHalfWidth) << "stopped on the runway";
  EXPECT_FALSE(w.FM().LastFailure.has_value());
}
