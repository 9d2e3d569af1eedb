#pragma once
#include <optional>
#include <string>

#include "platform/audio/AudioClip.h"

namespace tv {

// What tools/wavstat measures over a stretch of a clip.
struct WavStatRequest {
  double From = 0;  // seconds
  double To = -1;   // seconds; below 0: the end
  bool Centroid = false;
  double AboveHz = -1;  // below 0: no energy_above
};

struct WavStats {
  double Seconds = 0;
  double RmsDbfs = 0;  // over every sample of every channel; -inf when all are 0
  double PeakDbfs = 0;
  bool Zero = true;        // every sample is exactly 0
  double CentroidHz = 0;   // magnitude-weighted mean frequency of the mono mix
  double EnergyAbove = 0;  // share of the mono mix's energy above AboveHz
};

WavStats MeasureWav(const AudioClip& clip, const WavStatRequest& request);
// "rms_dbfs=R peak_dbfs=P zero=yes|no seconds=T" [+ " centroid_hz=C"] [+ " energy_above=F"]
std::string FormatWavStats(const WavStats& stats, const WavStatRequest& request);

}  // namespace tv
