/*
 * Checks the flight score from both ends: how the measures of a flight turn into a score, comments
 * and money texts, and how single frames add up to those measures. The report test writes the
 * totals straight into the judge, while the measuring test feeds it frames through Accumulate.
 * Each Judge builds its own engine, so nothing carries over from one case to the next.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "missions/ScoreJudgement.h"
#include "missions/ScoreReadouts.h"
#include "platform/core/Random.h"
#include "platform/loop/Engine.h"
#include "platform/scene/Scene.h"
#include "roster/PlaneManager.h"

using namespace tv;

namespace {

// The judge on its own, with the roster entry its gear criterion asks about.
struct Judge {
  // Owns the scene that holds both components, so the two pointers below are valid only as long as
  // this Judge.
  Engine engine;
  ScoreJudgement* score;
  PlaneManager* planes;
  explicit Judge(bool retractableGear) {
    Scene& scene = engine.GetScene();
    score = scene.CreateObject("Score")->AddComponent<ScoreJudgement>();
    planes = scene.CreateObject("Planes")->AddComponent<PlaneManager>();
    planes->Planes.resize(1);
    planes->Planes[0].HasLandingGear = retractableGear;
    planes->TotalPlanes = 1;
    planes->CurrentPlane = 0;
  }
};

TEST(Scoring, ReportScoresAndComments) {
  struct Case {
    const char* name;
    bool belly;
    // damage is the condition left, not the harm done: 1 is an intact aircraft, 0.8 costs 0.1 of
    // the score, and -0.5 costs 0.2.
    float lowFlight, nearTerrain, damage, gearAtSpeed;
    bool retractable;
    float score;
    // Low flight, terrain and damage add one comment each even when they cost nothing, hence 3 for
    // a clean flight. A belly landing and gear left down at speed add one more each, which makes 5
    // at most here.
    size_t comments;
  } cases[] = {
      {"a clean flight", false, 0, 0, 1, 0, true, 1, 3},
      {"at the first thresholds", false, 5, 10, 0.9f, 4.9f, true, 1, 3},
      {"belly landing, 12 s low, 25 s near terrain", true, 12, 25, 1, 0, true, 0.4f, 4},
      {"a bumpy landing", false, 0, 0, 0.8f, 0, true, 0.9f, 3},
      {"a wreck below zero", false, 0, 0, -0.5f, 0, true, 0.8f, 3},
      {"gear down at speed for 12 s", false, 0, 0, 1, 12, true, 0.85f, 4},
      {"fixed gear is never blamed", false, 0, 0, 1, 40, false, 1, 3},
      {"everything at once", true, 30, 50, 0.1f, 40, true, 0, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Judge j(c.retractable);
    // The reset has to come before the measures are set, or it would wipe them.
    j.score->ResetAllValues();
    j.score->DidHitGroundNoWheels = c.belly;
    j.score->TotalLowFlightTime = c.lowFlight;
    j.score->TotalDangerousNearTerrain = c.nearTerrain;
    j.score->PlaneDamage = c.damage;
    j.score->TimeWithLandingGearLoweredMaxSpeed = c.gearAtSpeed;
    EXPECT_NEAR(j.score->GeneratePilotReport(), c.score, 1e-5f);
    EXPECT_EQ(j.score->PassengerFeedback.size(), c.comments);
  }
}

TEST(Scoring, WordingsAndTextsAsShown) {
  // Shared by the three calls, each of which appends its comment, so the indexes below follow the
  // call order.
  std::vector<std::string> comments;
  EXPECT_FLOAT_EQ(ScoreJudgement::LowFlightPenalty(7, 2, comments), 0.05f);
  EXPECT_FLOAT_EQ(ScoreJudgement::TerrainPenalty(41, 3, comments), 0.25f);
  EXPECT_FLOAT_EQ(ScoreJudgement::DamagePenalty(0.6f, comments), 0.14f);
  ASSERT_EQ(comments.size(), 3u);
  EXPECT_EQ(comments[0], "[FFFFFF]The plane dipped a little low, it got pretty scary.[-]");
  EXPECT_EQ(comments[1], "[FFFFFF]Not fit to pilot this plane, almost crashed several times![-]");
  EXPECT_NE(comments[2].find("needs to be gentle with landing"), std::string::npos);
  EXPECT_EQ(DisplayPassengerFeedback::FeedbackText(&comments).substr(0, 2), "- ");
  EXPECT_EQ(DisplayPassengerFeedback::FeedbackText(nullptr), "No comments!\n\n\n\n[/c]");
  // The first amount includes the bonus, which is shown on its own line: 1800 - 300 = 1,500.
  // Without a bonus the second line is left out.
  EXPECT_EQ(DisplayMoneyEarned::MoneyText(1800, 300, "Normal"),
            "+:space:[459F49]$[-]:space:1,500\n+:space:[459F49]$[-]:space:300 [FFCA28]Normal difficulty bonus[-]");
  EXPECT_EQ(DisplayMoneyEarned::MoneyText(1500, 0, "Easy"), "+:space:[459F49]$[-]:space:1,500");
}

TEST(Scoring, FlightMeasures) {
  using In = ScoreJudgement::FrameInputs;
  const In hardGearDown{
      .Dt = 0.02f, .GroundHitForce = 17000, .GroundHitForceForGroundCrash = 20000, .OnGround = true, .GearDown = true};
  struct Case {
    const char* name;
    In frame;
    float elapsed;  // seconds of the mission before the frame
    // Condition left after one frame. The contact is 17000 / 20000 = 0.85 of the crash force, so
    // with the gear down 0.85 * 0.005 = 0.00425 is lost. On the belly that part counts five times
    // and sliding at half speed adds 0.005, which leaves 0.97375.
    float damage;
  } cases[] = {
      {"hard contact, gear down", hardGearDown, 10, 1 - 0.85f * 0.005f},
      {"the first 5 seconds are free", hardGearDown, 1, 1},
      {"hard contact on the belly, sliding",
       {.Dt = 0.02f,
        .GroundHitForce = 17000,
        .GroundHitForceForGroundCrash = 20000,
        .SpeedFraction = 0.5f,
        .OnGround = true,
        .GearDown = false},
       10,
       1 - 5 * 0.85f * 0.005f - 0.5f * 0.01f},
      {"no crash force set: not scored, not broken",
       {.Dt = 0.02f, .GroundHitForce = 17000, .GroundHitForceForGroundCrash = 0, .OnGround = true},
       10,
       1},
      {"paused: nothing counts",
       {.Dt = 0.02f, .Paused = true, .GroundHitForce = 17000, .GroundHitForceForGroundCrash = 20000, .OnGround = true},
       10,
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Judge j(true);
    j.score->TimeInLevel = c.elapsed;
    j.score->Accumulate(c.frame);
    EXPECT_NEAR(j.score->PlaneDamage, c.damage, 1e-6f);
  }
  // One judge takes both frames. Only the first adds to the two times, half a second each; the
  // second touches the ground with the gear up and sets the belly flag, although it is in the
  // landing zone.
  Judge j(true);
  j.score->Accumulate(
      {.Dt = 0.5f, .SpeedFraction = 0.7f, .LowAltitudeAlert = true, .OnGround = false, .GearDown = true});
  j.score->Accumulate({.Dt = 0.5f, .OnGround = true, .GearDown = false, .InLandingZone = true});
  EXPECT_FLOAT_EQ(j.score->TimeWithLandingGearLoweredMaxSpeed, 0.5f);
  EXPECT_FLOAT_EQ(j.score->TotalLowFlightTime, 0.5f);
  EXPECT_TRUE(j.score->DidHitGroundNoWheels);
}

}  // namespace
