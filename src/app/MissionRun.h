#pragma once
#include <string>
#include <vector>

#include "app/AppOptions.h"

namespace tv {

// One flight of the mission runner's plan: who flies it and what the player does once it ended.
struct PlannedFlight {
  enum class Pilots { Land, Idle, Leave, Crash, Quit };
  enum class Afters { Menu, Respawn, Retry, Skip };
  Pilots Pilot = Pilots::Land;
  Afters After = Afters::Menu;
  bool AfterGiven = false;  // the default (menu) is taken only when another flight follows
  // A level's own task for the pilot (a pilot of the runner's extras, such as "rings"), and its
  // count.
  std::string Task;
  int TaskCount = 0;
};

// "PILOT[:AFTER],..." (pilots land, idle, leave, crash, quit, and the extras' own such as
// rings:N; afters respawn, retry, skip, menu).
// Returns why it cannot be read, or "".
std::string ParseFlightPlan(const std::string& text, std::vector<PlannedFlight>& out);

// What a run printed (the "name: value" lines, or one "error: ..." line) and its exit status.
struct MissionReport {
  int Status = 0;
  std::vector<std::string> Lines;
};
MissionReport FlyMission(const AppOptions& options);

// --mission LEVEL: flies the level headless as a player would, through the menus' and the
// cockpit's controls, and prints what happened.
int RunMission(const AppOptions& options);
std::string CheckMissionOptions(const AppOptions& options);

}  // namespace tv
