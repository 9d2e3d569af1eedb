#include "content/scene/HudSprites.h"

#include <cmath>

#include "platform/core/Mathf.h"
#include "platform/widgets/Atlas.h"
#include "platform/widgets/SpritePainter.h"

namespace tv {

using SpritePainter::Rgba8;

void RegisterHudSprites() {
  Atlas& atlas = *Atlas::Default();
  // Released: a raised dark key with a light rim and a shadow along its bottom edge.
  SpritePainter::Paint(atlas, "DarkButton2", 20, [](float x, float y) -> Rgba8 {
    if (SpritePainter::RoundedBoxDistance(x, y, 1, 14) > 0) return {0, 0, 0, 0};
    if (SpritePainter::RoundedBoxDistance(x, y, 4, 11) > 0)
      return y > 52 ? Rgba8{20, 22, 28, 255} : Rgba8{120, 128, 140, 255};
    return y > 48 ? Rgba8{38, 42, 50, 255} : Rgba8{64, 70, 82, 255};
  });
  // Pressed: sunk in, darker, lit from below.
  SpritePainter::Paint(atlas, "DarkButton2_press", 20, [](float x, float y) -> Rgba8 {
    if (SpritePainter::RoundedBoxDistance(x, y, 1, 14) > 0) return {0, 0, 0, 0};
    if (SpritePainter::RoundedBoxDistance(x, y, 4, 11) > 0)
      return y < 12 ? Rgba8{14, 16, 20, 255} : Rgba8{90, 150, 110, 255};
    return y < 16 ? Rgba8{22, 26, 30, 255} : Rgba8{36, 52, 44, 255};
  });
  // A three-bladed propeller round a hub.
  SpritePainter::Paint(atlas, "icon_engine", 0, [](float x, float y) -> Rgba8 {
    const float cx = 32, cy = 32, dx = x - cx, dy = y - cy, d = std::hypot(dx, dy);
    if (d <= 7) return {255, 255, 255, 255};
    if (d > 29) return {0, 0, 0, 0};
    float a = std::atan2(dy, dx);
    for (int k = 0; k < 3; ++k) {
      float rel = Mathf::Repeat(a - k * 2 * Mathf::Pi / 3 + Mathf::Pi, 2 * Mathf::Pi) - Mathf::Pi;
      if (std::fabs(rel) * d <= 6 + 0.12f * d) return {255, 255, 255, 255};
    }
    return {0, 0, 0, 0};
  });
  // A wheel on its strut, the wheel at the top: the gear tucked up (drawn flipped when down).
  SpritePainter::Paint(atlas, "icon_gear", 0, [](float x, float y) -> Rgba8 {
    const float d = std::hypot(x - 32, y - 20);
    bool wheel = d <= 16 && d >= 7;
    bool hub = d <= 3;
    bool strut = std::fabs(x - 32) <= 3.5f && y >= 20 && y <= 58;
    bool foot = std::fabs(y - 56) <= 3 && std::fabs(x - 32) <= 16;
    return (wheel || hub || strut || foot) ? Rgba8{255, 255, 255, 255} : Rgba8{0, 0, 0, 0};
  });
}

}  // namespace tv
