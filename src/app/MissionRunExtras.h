#pragma once
#include <functional>
#include <memory>
#include <string>

#include "ui/MenuButtonHandler.h"

namespace tv {

class GameObject;
class MissionPilot;
class ErrandWatch;
class ErrandPilot;
struct PlannedFlight;

// What a level's own tasks add to the mission runner: pilots of their own in the plan
// ("rings:N"), the special missions' pilot and taps while a flight runs, and report lines. One
// lives as long as one run.
class MissionRunExtras {
 public:
  // The runner's hands, for taps on what the screen shows and the cockpit's buttons.
  struct Hands {
    std::function<void(GameObject&)> Tap = {};
    // Taps the active object named `name` under `under`; false when there is none.
    std::function<bool(GameObject* under, const std::string& name)> TapNamed = {};
    std::function<void(MenuButtonHandler::ButtonAction)> Press = {};
  };

  // One item of the plan that the runner's own pilots do not read, "WORD[:...]". True when it is
  // one of these (with `flight` filled in and `rest` what follows its own part: "" or ":AFTER");
  // false with `refused` set when it is one of these but cannot be read.
  static bool ReadPilot(const std::string& item, PlannedFlight& flight, std::string& rest, std::string& refused);

  MissionRunExtras();
  ~MissionRunExtras();
  MissionRunExtras(const MissionRunExtras&) = delete;
  MissionRunExtras& operator=(const MissionRunExtras&) = delete;

  // As a flight starts, with the runner's pilot (null when nobody flies).
  void Begin(const PlannedFlight& flight, MissionPilot* pilot, const Hands& hands);
  // Once per frame of a flight, after the frame ran and before the pilot flies; true once the
  // flight's own task is done and the runner should leave the level.
  bool Frame(const PlannedFlight& flight, const Hands& hands);
  // As the flight ends (won, failed, crashed or left).
  void End();
  // After the runner's own lines: `line(name, value)` prints "name: value".
  void Report(const std::function<void(const std::string& name, const std::string& value)>& line) const;

 private:
  std::unique_ptr<ErrandWatch> watch_;
  std::unique_ptr<ErrandPilot> pilot_;
};

}  // namespace tv
