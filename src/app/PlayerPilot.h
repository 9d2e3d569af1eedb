#pragma once
#include <memory>

namespace tv {

class InputSystem;
class MissionPilot;

// The scripted player's "fly" line: the mission pilot flies the level through the cockpit's
// controls, and whatever a player would tap away on the way (the control choice of the first
// flight, notices) is tapped at its place on the screen.
class PlayerPilot {
 public:
  explicit PlayerPilot(InputSystem& input);
  ~PlayerPilot();
  // Called once per frame while the line runs (`first` on its first frame); true once the flight
  // is over: won, failed, or crashed with the failure counted.
  bool Step(bool first);

 private:
  bool TapAway();
  void Tap(const char* screenOrPopup, const char* button);

  InputSystem& input_;
  std::unique_ptr<MissionPilot> pilot_;
  bool releasePending_ = false;
  float releaseX_ = 0, releaseY_ = 0;
};

}  // namespace tv
