/*
 * Flies whole missions without a window through FlyMission and checks the report each one returns.
 * Mission builds the options, Fly runs them and sorts the report lines into flights and named
 * values, and the tests compare those. The flight plan text decides how each flight is piloted and
 * what follows it, so its parser is tested on its own first. Status 0 stands for a mission that
 * was flown, 2 for one that was refused.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "app/MissionRun.h"
#include "content/scene/GameScene.h"
#include "platform/core/Log.h"

using namespace tv;

namespace {
// The fixed seed lets two calls with the same arguments be compared line by line, as
// OneSeedGivesOneReport does.
AppOptions Mission(int level, int aircraft, const std::string& flights = "land") {
  AppOptions o;
  o.Headless = true;
  o.MissionLevel = level;
  o.Aircraft = aircraft;
  o.Flights = flights;
  o.Seed = 5;
  if (const char* src = std::getenv("TV_SOURCE_DIR")) o.ContentDir = std::filesystem::path(src) / "content";
  return o;
}

// The report's "name: value" lines by name (the last of a name wins) and the flight lines.
struct Report {
  int Status = 0;
  std::map<std::string, std::string> Values;
  std::vector<std::string> Flights;
  std::vector<std::string> Lines;
};

Report Fly(const AppOptions& o) {
  Log::SetEcho(false);
  MissionReport raw = FlyMission(o);
  Log::SetEcho(true);
  Report r;
  r.Status = raw.Status;
  r.Lines = raw.Lines;
  for (const std::string& line : raw.Lines) {
    // Flight lines are taken out before the split at the colon, so nothing inside them can land
    // among the named values.
    if (line.rfind("flight ", 0) == 0) {
      r.Flights.push_back(line);
      continue;
    }
    // The first ": " splits the line, so a value may itself contain one. Lines without it remain
    // in Lines alone.
    const size_t colon = line.find(": ");
    if (colon != std::string::npos) r.Values[line.substr(0, colon)] = line.substr(colon + 2);
  }
  return r;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\n";
  return s;
}

TEST(MissionRun, PlansAreReadOrRefused) {
  struct Case {
    const char* plan;
    size_t flights;
    bool ok;
  } cases[] = {{"land", 1, true},
               {"crash:respawn,land", 2, true},
               {"idle,leave:menu,quit", 3, true},
               {"crash:respawn,crash:respawn,crash:skip", 3, true},
               {"rings:25", 1, true},
               {"rings:3:menu,quit", 2, true},
               {"rings", 0, false},
               {"rings:many", 0, false},
               {"fly", 0, false},
               {"land:later", 0, false}};
  for (const Case& c : cases) {
    std::vector<PlannedFlight> plan;
    const std::string refused = ParseFlightPlan(c.plan, plan);
    EXPECT_EQ(refused.empty(), c.ok) << c.plan << ": " << refused;
    if (c.ok) { EXPECT_EQ(plan.size(), c.flights) << c.plan; }
  }
  std::vector<PlannedFlight> plan;
  ParseFlightPlan("crash:respawn,land", plan);
  EXPECT_EQ(plan[0].Pilot, PlannedFlight::Pilots::Crash);
  EXPECT_EQ(plan[0].After, PlannedFlight::Afters::Respawn);
  EXPECT_FALSE(plan[1].AfterGiven);
  // The vector still holds the two flights of the previous plan. Reading "rings" at index 0
  // requires the parser to replace them, not append.
  ParseFlightPlan("rings:3:menu", plan);
  EXPECT_EQ(plan[0].Task, "rings");
  EXPECT_EQ(plan[0].TaskCount, 3);
  EXPECT_EQ(plan[0].After, PlannedFlight::Afters::Menu);
}

TEST(MissionRun, LevelsAndAircraftThePlayerCannotTakeAreRefused) {
  struct Case {
    int level, aircraft;
    bool unlocked;
    const char* reason;
  } cases[] = {
      {6, 0, false, "locked"}, {8, 0, false, "locked"}, {3, 0, true, "does not allow"}, {45, 0, false, "no level"}};
  for (const Case& c : cases) {
    AppOptions o = Mission(c.level, c.aircraft);
    // Level 3 is unlocked here so that the refusal comes from the aircraft rule and not from the
    // lock.
    o.Unlocked = c.unlocked;
    Report r = Fly(o);
    EXPECT_EQ(r.Status, 2) << c.level;
    // A refused mission reports its reason and nothing else.
    ASSERT_EQ(r.Lines.size(), 1u) << Joined(r.Lines);
    EXPECT_NE(r.Lines[0].find(c.reason), std::string::npos) << r.Lines[0];
  }
}

TEST(MissionRun, FlyingAwayFailsOutOfBoundsOnTheFailScreen) {
  Report r = Fly(Mission(1, 0, "leave"));
  ASSERT_EQ(r.Status, 0) << Joined(r.Lines);
  EXPECT_EQ(r.Values["result"], "failed");
  EXPECT_EQ(r.Values["failure_reason"], "OutOfBounds");
  EXPECT_EQ(r.Values["screen"], "Fail");
  EXPECT_EQ(r.Values["fails"], "1");
  EXPECT_EQ(r.Values["coins_earned"], "0");
}

// The pilot tilts the phone instead of pushing the stick; the flight reads only the tilt.
TEST(MissionRun, ATiltingPilotFliesTheLevelToo) {
  AppOptions o = Mission(1, 0);
  o.Controls = "tilt";
  Report r = Fly(o);
  ASSERT_EQ(r.Status, 0) << Joined(r.Lines);
  EXPECT_EQ(r.Values["result"], "won") << Joined(r.Lines);
}

TEST(MissionRun, WaitingOnATimedLevelRunsOutOfTime) {
  // Aircraft 1 is the one that level 11 allows, so the mission is not refused over the aircraft.
  AppOptions o = Mission(11, 1, "idle");
  o.Unlocked = true;
  Report r = Fly(o);
  ASSERT_EQ(r.Status, 0) << Joined(r.Lines);
  EXPECT_EQ(r.Values["timed"], "True");
  EXPECT_EQ(r.Values["result"], "failed");
  EXPECT_EQ(r.Values["failure_reason"], "TimeUp");
  EXPECT_EQ(r.Values["time_remaining"], "0");
}

TEST(MissionRun, ACrashThenARespawnIsOneFailureAndASecondAttempt) {
  Report r = Fly(Mission(1, 0, "crash:respawn,quit"));
  ASSERT_EQ(r.Status, 0) << Joined(r.Lines);
  ASSERT_EQ(r.Flights.size(), 2u);
  EXPECT_NE(r.Flights[0].find("result=crashed failure_reason=Crashed"), std::string::npos) << r.Flights[0];
  EXPECT_EQ(r.Values["flights"], "2");
  EXPECT_EQ(r.Values["attempts"], "2");
  // Two attempts but one fail: quitting the second flight is not counted as a failure.
  EXPECT_EQ(r.Values["fails"], "1");
  // The second flight leaves through the pause screen.
  EXPECT_EQ(r.Values["result"], "quit");
  EXPECT_EQ(r.Values["level_state"], "Menu");
  EXPECT_EQ(r.Values["time_scale"], "1") << "double speed and the pause end with the level";
  EXPECT_EQ(r.Values["completed"], "False");
  EXPECT_EQ(r.Values["screen"], "LevelSelect");
}

TEST(MissionRun, FiveCrashesOnABossLevelOfferTheSkip) {
  // Four crashes are followed by a respawn and the fifth by the skip, which gives the five fails
  // below. The skipped level counts as completed but earns no coins.
  AppOptions o = Mission(3, 9, "crash:respawn,crash:respawn,crash:respawn,crash:respawn,crash:skip");
  o.Unlocked = true;
  Report r = Fly(o);
  ASSERT_EQ(r.Status, 0) << Joined(r.Lines);
  EXPECT_EQ(r.Values["result"], "skipped");
  EXPECT_EQ(r.Values["completed"], "True");
  EXPECT_EQ(r.Values["fails"], "5");
  EXPECT_EQ(r.Values["coins_earned"], "0");
  EXPECT_EQ(r.Values["screen"], "LevelSelect");
}

TEST(MissionRun, OneSeedGivesOneReport) {
  Report a = Fly(Mission(1, 0, "quit")), b = Fly(Mission(1, 0, "quit"));
  ASSERT_EQ(a.Status, 0) << Joined(a.Lines);
  // The whole text is compared, so a report line that depended on wall-clock time would break this
  // test.
  EXPECT_EQ(Joined(a.Lines), Joined(b.Lines));
}

}  // namespace
