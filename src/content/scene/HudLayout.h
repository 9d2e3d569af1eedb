#pragma once
#include "platform/core/Color.h"
#include "platform/core/Vector3.h"
#include "platform/widgets/Widget.h"

namespace tv {

class GameObject;

// The head-up display's grid: every control hangs on an edge or a corner of the screen (or on a
// neighbour) by anchors, so the screen fits 16:9, 20:9 and 4:3 alike. Units are the UI root's:
// 720 tall, the width following the window (960 at 4:3, 1600 at 20:9).
namespace HudLayout {

inline constexpr int Margin = 14;  // from the screen's edges
inline constexpr int Gap = 10;     // between neighbouring controls
inline constexpr int Thumb = 88;   // the smallest tappable control, either way

// The screen rectangle each cluster keeps clear; the centre of the toggles row sits halfway
// between the joystick's right edge and the throttle's left edge.
inline constexpr int JoystickSize = 260;
inline constexpr int ThrottleWidth = 170, ThrottleHeight = 290;
inline constexpr int MinimapSize = 256;  // the bezel; the map image is 200 across
inline constexpr int MinimapImage = 200;
inline constexpr int ToggleRowWidth = 5 * Thumb + 4 * 8;
inline constexpr int ToggleRowCentre = (Margin + JoystickSize - Margin - ThrottleWidth) / 2;

// Text and panels that read over bright sky and dark ground.
inline constexpr Color Text(0.96f, 0.97f, 1.0f);
inline constexpr Color Caption(0.78f, 0.83f, 0.92f);
inline constexpr Color Outline(0.04f, 0.05f, 0.08f, 0.9f);
inline constexpr Color PlateColor(0.04f, 0.06f, 0.1f, 0.62f);

// A box of `size` whose centre sits `offset` units from the point `rel` of the way across the
// target (0, 0 its bottom-left, 1, 1 its top-right): all four sides anchored, so it keeps its
// size and place whatever the screen.
inline AnchorDef At(GameObject* target, Vector2 rel, Vector2 offset, Vector2 size) {
  const int l = static_cast<int>(offset.x - size.x / 2), b = static_cast<int>(offset.y - size.y / 2);
  return {.target = target,
          .left = {.rel = rel.x, .abs = l},
          .bottom = {.rel = rel.y, .abs = b},
          .right = {.rel = rel.x, .abs = l + static_cast<int>(size.x)},
          .top = {.rel = rel.y, .abs = b + static_cast<int>(size.y)}};
}

// A box of `size` in a corner of the target, `inset` units in from both of its edges
// (corner: -1 or +1 on each axis, -1 left / bottom).
inline AnchorDef Corner(GameObject* target, int cornerX, int cornerY, Vector2 inset, Vector2 size) {
  const Vector2 rel(cornerX < 0 ? 0.0f : 1.0f, cornerY < 0 ? 0.0f : 1.0f);
  const Vector2 offset(cornerX < 0 ? inset.x + size.x / 2 : -inset.x - size.x / 2,
                       cornerY < 0 ? inset.y + size.y / 2 : -inset.y - size.y / 2);
  return At(target, rel, offset, size);
}

}  // namespace HudLayout

}  // namespace tv
