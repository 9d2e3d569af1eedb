#pragma once
#include <string>

#include "platform/core/Quaternion.h"
#include "platform/core/Vector3.h"

namespace tv {

struct AppOptions;
struct GameContent;
class TerrainBake;

// `--scene world`: a free-flight level in flight at a chosen hour and weather, seen from a fixed
// viewpoint and written as a PNG (offscreen).
int RunWorldScene(const AppOptions& options);

namespace WorldScene {
struct View {
  Vector3 Position;
  Quaternion Rotation;
};
// "air": 1500 above the city's shore, looking inland; "threshold:ID": 5 above the forward
// threshold of airport ID's first runway, looking down it. False with the reason otherwise.
bool ViewFor(const std::string& name, const GameContent& content, const TerrainBake& terrain, View& out,
             std::string& error);
// Why the option's values cannot be used, or "".
std::string CheckTime(const std::string& text);
std::string CheckWeather(const std::string& text);
std::string CheckView(const std::string& text);
}  // namespace WorldScene

}  // namespace tv
