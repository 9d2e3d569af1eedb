#pragma once
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "content/data/LoadResult.h"

namespace tv {

// What the flight measured of one aircraft (the circuit every aircraft flies in the tests):
// the runway it needs and how fast it goes.
struct FlightFigures {
  float TakeOffRun = 0;
  float LandingRoll = 0;
  float TopSpeed = 0;
};

// content/flight-figures.json: {"Aircraft": [{"ID": 0, "TakeOffRun": 263, "LandingRoll": 37,
// "TopSpeed": 132.8}, ...]}, indexed by aircraft ID (an ID not listed keeps zero figures).
LoadResult<std::vector<FlightFigures>> ParseFlightFigures(std::string_view text, const std::string& fileName);
LoadResult<std::vector<FlightFigures>> LoadFlightFigures(const std::filesystem::path& file);

}  // namespace tv
