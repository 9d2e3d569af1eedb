/*
 * Samples the mission managers once a frame and keeps the latest useful readings, so that they can
 * still be printed after a level has ended. Frame copies counts, distances, tutorial steps and the
 * pilot's actions into members, and passes over readings that are missing or empty. Report then
 * formats those members through the caller's callback, reading afresh just the ring total and the
 * ownership of aircraft 5.
 */
#include "app/ErrandWatch.h"

#include <cstdio>

#include "missions/FireManager.h"
#include "missions/JeepDropManager.h"
#include "missions/LevelManager.h"
#include "missions/WaterSprayerManager.h"
#include "persistence/SaveDataManager.h"
#include "platform/core/Format.h"
#include "roster/PlaneManager.h"

namespace tv {

namespace {
int Rings() { return SaveDataManager::Instance ? SaveDataManager::Instance->PlayerAnalytics.TotalRingsCollected : 0; }

// A negative time stands for something that has not happened and prints as a dash.
std::string Seconds(double s) {
  if (s < 0) return "-";
  char b[32];
  std::snprintf(b, sizeof b, "%.1f", s);
  return b;
}
}  // namespace

// The ring baseline is taken on the first call, whatever the level state, so Report can tell this
// run's rings from those already saved.
void ErrandWatch::Frame(const ErrandPilot* pilot) {
  if (!started_) {
    started_ = true;
    ringsAtStart_ = Rings();
  }
  const LevelManager* lm = LevelManager::Instance;
  const bool ingame = lm && lm->ActiveLevelState == LevelManager::PlayerLevelStates::Ingame;
  // Counted only on the frame the level turns Ingame; a later flight overwrites it.
  if (ingame && !inFlight_) ringsPlaced_ = static_cast<int>(lm->CollectableRings.size());
  inFlight_ = ingame;
  if (!ingame) return;
  if (const JeepDropManager* jeeps = JeepDropManager::Instance; jeeps && jeeps->ActiveJeepObject) {
    cargoLeft_ = jeeps->TotalCargo;
    if (jeeps->LastLandingDistance >= 0) lastJeepDistance_ = jeeps->LastLandingDistance;
  }
  if (const FireManager* fires = FireManager::Instance) {
    firesOut_ = fires->TotalFiresPutOut;
    fires_ = static_cast<int>(fires->FireList.size());
  }
  if (const WaterSprayerManager* water = WaterSprayerManager::Instance) {
    // One refill is a run of frames in which the tank rises.
    const bool rising = water->WaterLevel > lastWater_ + 1e-6f;
    // Counts the start of a rise, not each rising frame: levels 0.2, 0.3, 0.4, 0.4, 0.5 make two
    // refills.
    if (rising && !refilling_) ++waterRefills_;
    refilling_ = rising;
    lastWater_ = water->WaterLevel;
  }
  if (const TutorialManager* tm = TutorialManager::Instance; tm && !tm->Steps.empty()) {
    steps_ = tm->Steps;
    tutorialLastStep_ = static_cast<int>(tm->Steps.size()) - 1;
  }
  if (pilot && !pilot->Actions().empty()) actions_ = pilot->Actions();
}

void ErrandWatch::Report(const Line& line) const {
  const int total = Rings();
  line("rings_placed", std::to_string(ringsPlaced_));
  line("rings_collected", std::to_string(total - ringsAtStart_));
  line("rings_total", std::to_string(total));
  std::string rewards;
  // Lists the thresholds crossed during this run: a start of 20 and a total of 60 give "25,50",
  // while a start of exactly 25 leaves 25 out.
  for (int threshold : {25, 50, 75, 100})
    if (ringsAtStart_ < threshold && total >= threshold)
      rewards += (rewards.empty() ? "" : ",") + std::to_string(threshold);
  line("ring_rewards", rewards.empty() ? "none" : rewards);
  line("aircraft_5_owned", Format::Bool(PlaneManager::Instance && PlaneManager::Instance->DoesOwnPlane(5)));
  line("jeep_distance", lastJeepDistance_ < 0 ? "-" : std::to_string(static_cast<int>(lastJeepDistance_)));
  line("cargo_left", cargoLeft_ < 0 ? "-" : std::to_string(cargoLeft_));
  line("fires_out", std::to_string(firesOut_) + "/" + std::to_string(fires_));
  line("water_refills", std::to_string(waterRefills_));
  line("tutorial_last_step", tutorialLastStep_ < 0 ? "-" : std::to_string(tutorialLastStep_));
  for (size_t i = 0; i < steps_.size(); ++i) {
    const TutorialManager::StepRecord& s = steps_[i];
    // Actions pair with steps by index; a missing entry or a negative time prints as "none".
    const ErrandPilot::Action* a = i < actions_.size() && actions_[i].At >= 0 ? &actions_[i] : nullptr;
    const std::string action = a ? a->What + "@" + Seconds(a->At) : "none";
    const std::string text = "shown=" + Seconds(s.Shown) + " action=" + action + " advanced=" + Seconds(s.Advanced) +
                             " focus=" + TutorialManager::FocusName(s.Focus);
    line(("tutorial step " + std::to_string(i)).c_str(), text);
  }
}

}  // namespace tv
