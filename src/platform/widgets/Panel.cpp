/*
 * Turns a clipping panel's world corners into the box of whole window pixels that encloses them.
 */
#include "platform/widgets/Panel.h"

#include <algorithm>
#include <cmath>

#include "platform/widgets/UiRoot.h"

namespace tv {

bool Panel::ClipRectPixels(int& x, int& y, int& w, int& h) const {
  if (!Clipping) return false;
  UiRoot* root = GetRoot();
  if (!root) return false;
  float x0 = Mathf::Infinity, y0 = Mathf::Infinity, x1 = -Mathf::Infinity, y1 = -Mathf::Infinity;
  for (auto& c : WorldCorners()) {
    Vector2 p = root->WorldToScreen(c);
    x0 = std::min(x0, p.x);
    y0 = std::min(y0, p.y);
    x1 = std::max(x1, p.x);
    y1 = std::max(y1, p.y);
  }
  // Rounding outwards keeps partly covered edge pixels: corners at 10.4 and 20.2 give x = 10 and w
  // = 11.
  x = static_cast<int>(std::floor(x0));
  y = static_cast<int>(std::floor(y0));
  w = std::max(0, static_cast<int>(std::ceil(x1)) - x);
  h = std::max(0, static_cast<int>(std::ceil(y1)) - y);
  return true;
}

}  // namespace tv
