#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/Vector3.h"
#include "world/MapChunkManager.h"

namespace tv {

struct AppOptions;
struct GameContent;
class Engine;
class FlightHandler;

// A flight path for the world trace: points "T X Y Z" (seconds, world position), flown straight
// from one to the next.
struct TracePath {
  struct Point {
    double T;
    Vector3 Position;
  };
  std::vector<Point> Points;

  // Empty with the reason when the file cannot be read or a line is not four numbers, or the
  // times do not rise.
  static TracePath Read(const std::filesystem::path& file, std::string& error);
  Vector3 At(double t) const;
  double Duration() const { return Points.empty() ? 0 : Points.back().T; }
};

// Which cells changed quality since the last look, in x then y order.
class ChunkWatcher {
 public:
  struct Change {
    int64_t Frame;
    int X, Y;
    MapChunkDataStorageY::ChunkStates State;
  };
  std::vector<Change> Look(const MapChunkManager& chunks, int64_t frame);

 private:
  std::vector<MapChunkDataStorageY::ChunkStates> last_;
};

const char* ChunkStateName(MapChunkDataStorageY::ChunkStates s);

// --frame-time in seconds (1/60 when not given); 0 when it is not a number in (0, 1].
double FrameTimeOf(const AppOptions& options);

// "low", "mid", "high" or a whole number; false when it is none of those.
bool ParseQuality(const std::string& text, int& quality);

// Aircraft 0 out in flight over the shown map after start-up, its body kinematic so that only
// PlaceOnPath moves it; null with the reason.
FlightHandler* StartTraceFlight(Engine& engine, const GameContent& content, std::string& failure);
void PlaceOnPath(FlightHandler& fh, const Vector3& p);

// tervalis --headless --world-trace PATH: aircraft 0 flown along the path over the map, one line
// per cell that changes quality.
int RunWorldTrace(const AppOptions& options);

}  // namespace tv
