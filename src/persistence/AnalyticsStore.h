#pragma once

namespace tv {

// Play statistics. Field order is the stored order.
struct AnalyticsStore {
  // Added to every frame, so it is summed in double: a float stops growing after a few days of
  // play at 60 additions a second. The slot stores it as a float.
  double TotalPlayTime = 0;
  int TotalLaunches = 0;
  int TotalCompleted = 0;
  int TotalFails = 0;
  int TotalLevelPlays = 0;
  int FirstFreeFlight = -1;
  int TotalRingsCollected = 0;
  int TotalPlanesUnlocked = 0;
  int LastUsedPlaneID = 0;
  bool HasSeenIntroFeedbackMessage = false;
  bool HasDownloadedHDMap = false;

  bool operator==(const AnalyticsStore&) const = default;
};

}  // namespace tv
