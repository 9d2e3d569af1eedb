#pragma once
#include <functional>
#include <string>
#include <vector>

#include "autopilot/ErrandPilot.h"
#include "tutorial/TutorialManager.h"

namespace tv {

// What the mission runner watches of the special missions during a run, and the lines it adds
// to the report: the ring hunt, the cargo drop, the fires and the water, the lessons' steps.
class ErrandWatch {
 public:
  using Line = std::function<void(const char* name, const std::string& value)>;

  // Once a frame while the run goes on (it keeps what the end of a level clears).
  void Frame(const ErrandPilot* pilot);
  void Report(const Line& line) const;

 private:
  bool started_ = false;
  int ringsAtStart_ = 0;
  int ringsPlaced_ = 0;
  bool inFlight_ = false;
  float lastJeepDistance_ = -1;
  int cargoLeft_ = -1;
  int firesOut_ = 0, fires_ = 0;
  int waterRefills_ = 0;
  float lastWater_ = 1;
  bool refilling_ = false;
  int tutorialLastStep_ = -1;
  std::vector<TutorialManager::StepRecord> steps_;
  std::vector<ErrandPilot::Action> actions_;
};

}  // namespace tv
