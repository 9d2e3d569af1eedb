#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/Quaternion.h"
#include "platform/core/Vector3.h"

namespace tv {

struct AirportSiteData;
struct RunwaySiteData;

// A free flight straight from the command line: once start-up has reached the menu, the chosen
// aircraft stands on the first runway of the first airport, engine off and throttle closed, with
// the head-up display and the chase camera. The saved game is never touched (the run keeps its
// preferences in memory), so the aircraft is simply lent for the flight.
class TestFlight {
 public:
  struct Pose {
    Vector3 Position;
    Quaternion Rotation;
  };
  // How far in from the runway's threshold the aircraft stands.
  static constexpr float ThresholdInset = 60;
  // Height above the ground the start point is taken at: high enough that the biggest
  // aircraft's wheels start above the ground, from where the flight sets it down on them.
  static constexpr float StartLift = 20;

  explicit TestFlight(int planeId) : planeId_(planeId) {}

  // Call once per frame (after the frame). Once start-up is done it brings the aircraft out,
  // and on the next call (its parts have had their first frame by then) starts the flight.
  // Returns true on the call that started it.
  bool Update(const std::vector<AirportSiteData>& airports);
  bool Started() const { return stage_ == Stages::Started; }
  // Why the flight could not start (empty while it may still start).
  const std::string& Failure() const { return failure_; }

  // The take-off start of a runway: its near end facing along its heading, above the ground.
  static Pose RunwayStart(const RunwaySiteData& runway);
  // Lends and selects the aircraft, which brings it out of the hangar; false with the reason
  // when there is no such aircraft or nowhere to fly from.
  static bool Prepare(int planeId, const std::vector<AirportSiteData>& airports, std::string& failure);
  // Before anything starts: why the roster in contentDir has no aircraft planeId (with the
  // range it has), or "" when it has one or the roster cannot be read (start-up reports that).
  static std::string CheckPlane(const std::filesystem::path& contentDir, int planeId);
  // Starts the flight with the aircraft selected at least a frame before.
  static void Start(const std::vector<AirportSiteData>& airports);

 private:
  enum class Stages { Waiting, Prepared, Started, Failed };
  int planeId_;
  Stages stage_ = Stages::Waiting;
  std::string failure_;
};

}  // namespace tv
