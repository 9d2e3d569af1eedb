#pragma once
#include <functional>
#include <string>

namespace tv {

class GameObject;
struct PlannedFlight;

// What a level's own tasks add to the mission runner: pilots of their own in the plan
// ("rings:N"), taps of their own while a flight runs, and report lines.
namespace MissionRunExtras {

// The runner's hands, for taps on what the screen shows.
struct Hands {
  std::function<void(GameObject&)> Tap = {};
  // Taps the active object named `name` under `under`; false when there is none.
  std::function<bool(GameObject* under, const std::string& name)> TapNamed = {};
};

// One item of the plan that the runner's own pilots do not read, "WORD[:...]". True when it is
// one of these (with `flight` filled in: its Task, TaskCount, Pilot and After); `refused` says
// why an item of these cannot be read.
bool ReadPilot(const std::string& item, PlannedFlight& flight, std::string& refused);

// Once per frame of a flight, after the frame ran and before the pilot flies.
void Frame(const PlannedFlight& flight, const Hands& hands);

// After the runner's own lines: `line(name, value)` prints "name: value".
void Report(const std::function<void(const std::string& name, const std::string& value)>& line);

}  // namespace MissionRunExtras

}  // namespace tv
