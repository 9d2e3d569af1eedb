#pragma once
#include "platform/core/Color.h"
#include "platform/scene/Component.h"

namespace tv {

struct GameSceneContext;
class Light;
class Transform;

// The world's environment in the game scene: the sky dome with its camera, clock and weather
// (rain, splashes, lightning), the real-time lights, the runway and tower lamps of every
// airport, the windscreen wipers of every aircraft with their dial on the head-up display, and
// the cameras' draw distances. Called once the cameras, airports and display are built.
void BuildSkyAndLights(GameSceneContext& ctx);

// The layers the sky and the lamps draw on (named on first use).
int SkyLayer();
int LampsLayer();

// The haze of the sky on show: the fog takes the horizon of the two panoramas as the dome
// blends them, in the dome's light, and the fill light's share drives the ambient light, so
// the far sea melts into the sky at every hour.
class SkyHaze : public Component {
 public:
  Light* Fill = nullptr;
  Color Ambient{};  // at full light
  void OnLateFrame() override;
};

// Keeps the rain's splashes on the ground under the camera, hidden when the camera is high.
class SplashFollow : public Component {
 public:
  Transform* Eye = nullptr;
  uint32_t GroundMask = 0;
  float Reach = 250;  // highest above ground the splashes still show
  void OnFrame() override;
};

}  // namespace tv
