/*
 * Reads the plan's rings item and runs an ErrandPilot beside the route pilot for as long as a
 * flight lasts. Begin builds that pilot from the runner's hands, Frame updates it once per frame,
 * and End drops it. The watch spans all flights: it is shown the errand pilot after each update
 * and once more at the end, and Report prints what it gathered.
 */
#include "app/MissionRunExtras.h"

#include "app/ErrandWatch.h"
#include "app/MissionRun.h"
#include "autopilot/ErrandPilot.h"
#include "autopilot/MissionPilot.h"
#include "flight/FlightManager.h"
#include "flight/ThrottleStateHandler.h"
#include "missions/RingPopupHandler.h"
#include "platform/loop/Time.h"
#include "platform/widgets/ScrollBar.h"
#include "tutorial/TutorialManager.h"

namespace tv {

namespace {
using Action = MenuButtonHandler::ButtonAction;

GameObject* TapArea() {
  TutorialManager* lessons = TutorialManager::Instance;
  return lessons ? lessons->DarkBackground.Get() : nullptr;
}

// The lesson's own hands beside the route pilot's.
ErrandPilot::Hands SpecialHands(MissionPilot& pilot, const MissionRunExtras::Hands& hands) {
  // The button and tap functions are captured by value, so these hands do not depend on the
  // caller's Hands object staying alive.
  return {.Flight = pilot.Hands(),
          .PressSpecial = [press = hands.Press] { press(Action::ToggleSpecial); },
          .PressDrive = [press = hands.Press] { press(Action::ReverseToggle); },
          .PressDoubleSpeed = [press = hands.Press] { press(Action::ToggleDoubleSpeed); },
          .TapLesson = [tap = hands.TapNamed] { tap(TapArea(), "Tutorial Tap Area"); },
          .SetRightThrottle =
              [](float v) {
                // Looked up on each call, so a missing lever makes the call do nothing.
                ThrottleStateHandler* levers = ThrottleStateHandler::Instance;
                if (ScrollBar* right = levers ? levers->RightThrottle.Get() : nullptr) right->SetValue(v);
              }};
}
}  // namespace

// rings:N flies through N rings, nearest first, then leaves the level.
bool MissionRunExtras::ReadPilot(const std::string& item, PlannedFlight& flight, std::string& rest,
                                 std::string& refused) {
  // For "rings:3:retry", colon is 5 and next is 7, so the count is "3" and rest becomes ":retry".
  // A bare "rings" or "rings:" leaves the count empty and is refused.
  const size_t colon = item.find(':');
  if (item.substr(0, colon) != "rings") return false;
  const size_t next = colon == std::string::npos ? std::string::npos : item.find(':', colon + 1);
  const std::string count = colon == std::string::npos ? "" : item.substr(colon + 1, next - colon - 1);
  // Three digits at most, and digits only, keep std::stoi below from throwing.
  if (count.empty() || count.size() > 3 || count.find_first_not_of("0123456789") != std::string::npos) {
    refused = "\"" + item + "\" needs a ring count, rings:N";
    return false;
  }
  flight.Pilot = PlannedFlight::Pilots::Land;
  flight.Task = "rings";
  flight.TaskCount = std::stoi(count);
  rest = next == std::string::npos ? "" : item.substr(next);
  return true;
}

MissionRunExtras::MissionRunExtras() : watch_(std::make_unique<ErrandWatch>()) {}
// Defined here because the header only forward-declares the types its unique_ptrs must delete.
MissionRunExtras::~MissionRunExtras() = default;

void MissionRunExtras::Begin(const PlannedFlight& flight, MissionPilot* pilot, const Hands& hands) {
  // Dropped before the checks below, so a flight without a pilot never keeps the errand pilot of
  // the flight before.
  pilot_.reset();
  FlightManager* fm = FlightManager::Instance;
  if (!pilot || !fm) return;
  const bool rings = flight.Task == "rings";
  // Other flights get an errand pilot too, with -1 in place of a ring count.
  pilot_ = std::make_unique<ErrandPilot>(*fm, pilot, SpecialHands(*pilot, hands), rings ? flight.TaskCount : -1);
  // While a lesson holds the throttles, the route pilot's hand on them waits.
  pilot->Hands().SetThrottle = [set = pilot->Hands().SetThrottle, special = pilot_.get()](float v) {
    // `set` is a copy of the hand from before this wrapper, so the call does not come back here.
    // `special` is a bare pointer, good only until pilot_ is reset.
    if (!special->HoldsThrottle()) set(v);
  };
  // Rings hang lower than the route pilot's usual clearance.
  if (rings) pilot->MinClearance = 60;
}

bool MissionRunExtras::Frame(const PlannedFlight& /*flight*/, const Hands& hands) {
  RingPopupHandler* popup = RingPopupHandler::Instance;
  if (popup && popup->IsShowing()) hands.TapNamed(popup->MessageContainer.Get(), "Ring Popup Close");
  if (pilot_) {
    pilot_->Update(Time::DeltaTime());
  } else if (TutorialManager* lessons = TutorialManager::Instance; lessons && lessons->WaitingForTap &&
                                                                   !lessons->MessageDataList.empty() &&
                                                                   lessons->MessageDataList[0].FullyShown) {
    // Nobody flies: the runner taps the lessons on as it reads them.
    hands.TapNamed(TapArea(), "Tutorial Tap Area");
  }
  // Comes after the update, so the watch sees this frame's result; it gets null when nobody flies.
  watch_->Frame(pilot_.get());
  return pilot_ && pilot_->RingsDone();
}

void MissionRunExtras::End() {
  // The last look must come before the reset, which destroys what the watch reads.
  watch_->Frame(pilot_.get());
  pilot_.reset();
}

void MissionRunExtras::Report(const std::function<void(const std::string&, const std::string&)>& line) const {
  watch_->Report([&line](const char* name, const std::string& value) { line(name, value); });
}

}  // namespace tv
