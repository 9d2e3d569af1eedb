#pragma once
#include <functional>
#include <string>
#include <vector>

#include "content/data/FlightFiguresLoader.h"

namespace tv {

struct GameContent;
class LevelDataHandler;
class LevelManager;
class PlaneManager;
class TerrainBake;

// The playable list: checks of the levels against the island, each problem named by file and
// field.
namespace LevelChecks {

struct Problem {
  std::string File;
  std::string Field;
  std::string What;
};

struct Inputs {
  const GameContent* Content = nullptr;
  const TerrainBake* Terrain = nullptr;
  const LevelManager* Levels = nullptr;
  const PlaneManager* Planes = nullptr;
  // By aircraft ID.
  std::vector<FlightFigures> Figures = {};
  // The level's content as the game builds it (null when it cannot be built).
  std::function<const LevelDataHandler*(int level)> Built = {};
};

std::vector<Problem> Check(const Inputs& in);

// Margins the checks hold the content to.
inline constexpr float RunwayMargin = 1.3f;   // runway over the longest run or roll it serves
inline constexpr float SpawnReach = 1000;     // a start finds the ground this far below it
inline constexpr float AirStartClear = 1000;  // an air start over anything solid
inline constexpr float GateClear = 150;       // gates and stars over the terrain
inline constexpr float HopMin = 8000, HopMax = 16000;
inline constexpr float CruiseShare = 0.8f;  // of the top speed, on the way
inline constexpr float StopSeconds = 150;   // take-off, approach, landing and stop

// The seconds the slowest of `speeds` needs for `distance` with `stops` landings.
float TimeNeeded(float distance, int stops, float slowestTopSpeed);

}  // namespace LevelChecks

}  // namespace tv
