/*
 * Paints the display's sprites into the default atlas from small functions that give a colour for
 * a point. They work on a square 64 units across with its centre at (32, 32) and y growing
 * downwards. Most pictograms are a yes-or-no shape that Outlined turns into a coloured figure with
 * a dark edge; the keys, the bezel and the engine and gear icons choose their colours themselves.
 * RegisterHudSprites paints those with their own code first and then goes through the table from
 * PictogramSources.
 */
#include "content/scene/HudSprites.h"

#include <cmath>
#include <functional>
#include <vector>

#include "platform/core/Mathf.h"
#include "platform/core/Vector3.h"
#include "platform/widgets/Atlas.h"
#include "platform/widgets/SpritePainter.h"

namespace tv {

using SpritePainter::Rgba8;

namespace {

using Shape = std::function<bool(float x, float y)>;

constexpr Rgba8 kWhite{255, 255, 255, 255};
constexpr Rgba8 kEdge{16, 20, 28, 235};
constexpr Rgba8 kClear{0, 0, 0, 0};

// A white pictogram with a dark edge, so it reads over bright sky and dark ground alike.
SpritePainter::Shader Outlined(Shape shape, float edge = 3, Rgba8 fill = kWhite) {
  // A point outside the shape belongs to the edge if one of 12 probes, 30 degrees apart on a
  // circle of radius `edge`, hits the shape. For marker_dot (radius 14, edge 4) a point 17 right
  // of the centre is outside, but the probe to its left lands at 13, so it turns dark. The probes
  // can leave the 64-unit square, so a shape must give an answer there too. The shape is moved
  // into the shader, which outlives this call.
  return [shape = std::move(shape), edge, fill](float x, float y) -> Rgba8 {
    if (shape(x, y)) return fill;
    for (int k = 0; k < 12; ++k) {
      const float a = k * Mathf::Pi / 6;
      if (shape(x + edge * std::cos(a), y + edge * std::sin(a))) return kEdge;
    }
    return kClear;
  };
}

float Dist(float x, float y, float cx, float cy) { return std::hypot(x - cx, y - cy); }

// Inside the triangle a, b, c (either winding).
bool InTriangle(float x, float y, Vector2 a, Vector2 b, Vector2 c) {
  // The sign tells which side of the line p-q the point is on. Mixed signs mean outside; all of
  // one sign means inside, whichever way the corners run, and a zero counts as inside, so the
  // border belongs to the triangle.
  auto side = [&](Vector2 p, Vector2 q) { return (q.x - p.x) * (y - p.y) - (q.y - p.y) * (x - p.x); };
  const float d1 = side(a, b), d2 = side(b, c), d3 = side(c, a);
  return !((d1 < 0 || d2 < 0 || d3 < 0) && (d1 > 0 || d2 > 0 || d3 > 0));
}

bool InBox(float x, float y, float x0, float y0, float x1, float y1) {
  return x >= x0 && x <= x1 && y >= y0 && y <= y1;
}

// A bar through the centre at `deg` degrees counter-clockwise on screen, with a hub: a needle.
Shape Needle(float deg) {
  return [deg](float x, float y) {
    // y is flipped here so that positive angles raise the right-hand end. The point is then turned
    // into the needle's own axes: at 16 degrees the right end, 27 along, falls near (58, 24.6).
    const float a = deg * Mathf::Deg2Rad, dx = x - 32, dy = 32 - y;
    const float along = dx * std::cos(a) + dy * std::sin(a), across = -dx * std::sin(a) + dy * std::cos(a);
    const bool bar = std::fabs(along) <= 27 && std::fabs(across) <= 2.5f;
    const bool tip = along >= 6 && along <= 16 && std::fabs(across) <= 5;  // the nose side
    return bar || tip || Dist(x, y, 32, 32) <= 6;
  };
}

// One row of the table below. The borders there are all 0, unlike the two keys, which are painted
// with 20.
struct NamedSprite {
  const char* name;
  int border;
  SpritePainter::Shader shader;
};

// The display's pictograms and the minimap's sprites, by the names the scene asks for.
std::vector<NamedSprite> PictogramSources() {
  return {
      {"icon_reverse", 0, Outlined([](float x, float y) {
         const bool top = InTriangle(x, y, {8, 22}, {24, 10}, {24, 34}) || InBox(x, y, 22, 18, 54, 26);
         const bool bottom = InTriangle(x, y, {56, 42}, {40, 30}, {40, 54}) || InBox(x, y, 10, 38, 42, 46);
         return top || bottom;
       })},
      {"icon_speed", 0, Outlined([](float x, float y) {
         return InTriangle(x, y, {8, 12}, {32, 32}, {8, 52}) || InTriangle(x, y, {30, 12}, {54, 32}, {30, 52});
       })},
      {"icon_camera", 0, Outlined([](float x, float y) {
         const bool body = SpritePainter::RoundedBoxDistance(x, y + 2, 7, 6) <= 0 && y >= 20 && y <= 52;
         // The body is cut away within 10 of the lens centre and the ring fills 5 to 10 again,
         // which leaves a hole in the middle; without the cut the lens would vanish into the white
         // body.
         const bool lens = Dist(x, y, 32, 36) <= 10 && Dist(x, y, 32, 36) >= 5;
         return (body && !(Dist(x, y, 32, 36) < 10)) || lens || InBox(x, y, 22, 13, 40, 21);
       })},
      {"icon_pause", 0,
       Outlined([](float x, float y) { return InBox(x, y, 17, 12, 27, 52) || InBox(x, y, 37, 12, 47, 52); })},
      {"icon_zoom_in", 0,
       Outlined([](float x, float y) { return InBox(x, y, 12, 27, 52, 37) || InBox(x, y, 27, 12, 37, 52); })},
      {"icon_zoom_out", 0, Outlined([](float x, float y) { return InBox(x, y, 12, 27, 52, 37); })},
      {"hud_arrow", 0, Outlined([](float x, float y) {
         // Two halves sharing the line from the tip (32, 5) to (32, 40); the outer corners reach
         // down to 52, which makes the notch at the back.
         return InTriangle(x, y, {32, 5}, {56, 52}, {32, 40}) || InTriangle(x, y, {32, 5}, {8, 52}, {32, 40});
       })},
      {"minimap_bezel", 0,
       [](float x, float y) -> Rgba8 {
         // Tested from the outside in, so the order matters and a band needs only its inner
         // radius: d = 28 fails the first two tests and lands in the dark band.
         const float d = Dist(x, y, 32, 32);
         // The map image fills the hole (radius 25 of 32); rim markers ride on the dark band.
         if (d > 31.5f) return kClear;
         if (d > 30.2f) return {210, 218, 232, 255};
         if (d > 25.8f) return {22, 27, 36, 235};
         if (d > 24.6f) return {150, 160, 176, 255};
         return kClear;
       }},
      {"marker_dot", 0, Outlined([](float x, float y) { return Dist(x, y, 32, 32) <= 14; }, 4)},
      {"marker_offscreen", 0,
       Outlined(
           [](float x, float y) {
             return InTriangle(x, y, {32, 8}, {54, 50}, {10, 50});
           },
           4)},
      {"marker_waypoint", 0,
       Outlined(
           [](float x, float y) {
             const float d = Dist(x, y, 32, 32);
             return (d <= 22 && d >= 13) || d <= 5;
           },
           4)},
      {"marker_star", 0,
       Outlined(
           [](float x, float y) {
             // Five points: inside when the radius at this angle is under the star's outline.
             const float dx = x - 32, dy = y - 33, d = std::hypot(dx, dy);
             // The angle runs from straight up and is folded into one fifth of a turn, giving a
             // from -36 to 36 degrees. At a point of the star |a| is 36 and r is 26; halfway
             // between two points a is 0 and r is 13.
             const float a = Mathf::Repeat(std::atan2(dx, -dy), 2 * Mathf::Pi / 5) - Mathf::Pi / 5;
             const float r = 26 * (0.5f + 0.5f * std::fabs(a) / (Mathf::Pi / 5));
             return d <= r;
           },
           3)},
      {"marker_zone", 0,
       Outlined(
           [](float x, float y) {
             // The frame is what lies inside the outer rounded box but outside the inner one.
             const bool frame = SpritePainter::RoundedBoxDistance(x, y, 8, 8) <= 0 &&
                                SpritePainter::RoundedBoxDistance(x, y, 15, 3) > 0;
             const bool h = InBox(x, y, 22, 22, 27, 42) || InBox(x, y, 37, 22, 42, 42) || InBox(x, y, 22, 30, 42, 34);
             return frame || h;
           },
           3)},
      {"marker_self", 0,
       Outlined(
           [](float x, float y) {
             // The nose narrows towards the top: at y = 6 it is 2 units to either side of the
             // centre line, and from y = 8 down it has the full 4.
             const bool fuselage = InBox(x, y, 28, 6, 36, 56) && !(y < 12 && std::fabs(x - 32) > 8 - (12 - y));
             const bool wings = InTriangle(x, y, {32, 20}, {60, 38}, {4, 38}) && y <= 38;
             const bool tail = InTriangle(x, y, {32, 46}, {46, 58}, {18, 58});
             return fuselage || wings || tail;
           },
           4)},
      {"marker_ring", 0,
       Outlined(
           [](float x, float y) {
             const float d = Dist(x, y, 32, 32);
             return d <= 22 && d >= 14;
           },
           3, Rgba8{255, 200, 60, 255})},
      {"needle_pitch", 0, Outlined(Needle(16), 2)},
      {"needle_roll", 0, Outlined(Needle(0), 2)},
  };
}

}  // namespace

void RegisterHudSprites() {
  Atlas& atlas = *Atlas::Default();
  // Released: a raised dark key with a light rim and a shadow along its bottom edge.
  SpritePainter::Paint(atlas, "DarkButton2", 20, [](float x, float y) -> Rgba8 {
    // Two nested boxes: outside the first is clear, between them is the rim, inside the second is
    // the face. The order of the tests gives the rim its width.
    if (SpritePainter::RoundedBoxDistance(x, y, 1, 14) > 0) return {0, 0, 0, 0};
    if (SpritePainter::RoundedBoxDistance(x, y, 4, 11) > 0)
      return y > 52 ? Rgba8{20, 22, 28, 255} : Rgba8{120, 128, 140, 255};
    return y > 48 ? Rgba8{38, 42, 50, 255} : Rgba8{64, 70, 82, 255};
  });
  // Pressed: sunk in, darker, lit from below.
  SpritePainter::Paint(atlas, "DarkButton2_press", 20, [](float x, float y) -> Rgba8 {
    // The same boxes as the released key, so the outline stays put when one replaces the other;
    // only the shading changes, with the dark part now at the top.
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
      // Angle from blade k's axis, wrapped to within half a turn so that a blade is whole across
      // the jump in atan2. Blades stand at 0, 120 and 240 degrees.
      float rel = Mathf::Repeat(a - k * 2 * Mathf::Pi / 3 + Mathf::Pi, 2 * Mathf::Pi) - Mathf::Pi;
      // Angle times distance is the arc length from the blade's axis, so the blade is measured in
      // units and widens outwards: half its width is 7.2 at d = 10 and 9 at d = 25.
      if (std::fabs(rel) * d <= 6 + 0.12f * d) return {255, 255, 255, 255};
    }
    return {0, 0, 0, 0};
  });
  // A wheel on its strut, the wheel at the top: the gear tucked up (drawn flipped when down).
  SpritePainter::Paint(atlas, "icon_gear", 0, [](float x, float y) -> Rgba8 {
    const float d = std::hypot(x - 32, y - 20);
    bool wheel = d <= 16 && d >= 7;
    bool hub = d <= 3;
    // Starts at the wheel's centre and so crosses the gap between hub and tyre, joining them to
    // the foot.
    bool strut = std::fabs(x - 32) <= 3.5f && y >= 20 && y <= 58;
    bool foot = std::fabs(y - 56) <= 3 && std::fabs(x - 32) <= 16;
    return (wheel || hub || strut || foot) ? Rgba8{255, 255, 255, 255} : Rgba8{0, 0, 0, 0};
  });
  for (const NamedSprite& p : PictogramSources()) SpritePainter::Paint(atlas, p.name, p.border, p.shader);
}

}  // namespace tv
