// The menus' shapes and pictograms. Pictograms are white (the widgets tint them) on a 64-pixel
// cell with 6-pixel strokes; a few sprites carry their own colours (coin, ring, result stars).
#include <cmath>

#include "bake/atlas/SpriteSources.h"

namespace tv {

namespace {
constexpr Color kWhite = Color::White();
constexpr float kStroke = 6;
constexpr float kPi = 3.14159265358979f;

// Splits 0xRRGGBB into parts from 0 to 1: 0xFFCA28 gives 255/255 = 1, 202/255 = 0.79 and 40/255 =
// 0.16.
constexpr Color Rgb(uint32_t rgb, float a = 1) {
  return {static_cast<float>((rgb >> 16) & 255) / 255.0f, static_cast<float>((rgb >> 8) & 255) / 255.0f,
          static_cast<float>(rgb & 255) / 255.0f, a};
}

// Points of an arc (degrees, 0 = right, clockwise on screen since y runs down).
std::vector<Vector2> Arc(Vector2 c, float r, float from, float to, int steps = 24) {
  std::vector<Vector2> v;
  // Both ends are included, so there are steps + 1 points. For the lock's arc from 180 to 360 the
  // middle point is at 270 degrees, which is the top of the arc on screen.
  for (int i = 0; i <= steps; ++i) {
    const float a = (from + (to - from) * static_cast<float>(i) / static_cast<float>(steps)) * kPi / 180;
    v.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
  }
  return v;
}

// Sets only the name and the drawing, so size, borders, pivot and trimming stay at SpriteSource's
// defaults.
SpriteSource Icon(std::string name, std::function<void(SpriteCanvas&)> draw) {
  return {.Name = std::move(name), .Draw = std::move(draw)};
}

// The border should be at least the radius, so that the rounded corners stay in the parts that do
// not stretch. The button has radius 12 within a border of 16 and leaves 48 - 2 * 16 = 16 pixels
// to stretch.
SpriteSource Sliced(std::string name, int size, int border, float radius) {
  return {.Name = std::move(name),
          .Width = size,
          .Height = size,
          .BorderLeft = border,
          .BorderRight = border,
          .BorderTop = border,
          .BorderBottom = border,
          .Trim = false,
          .Draw = [size, radius](SpriteCanvas& c) {
            // size and radius are captured by value, because this runs long after Sliced has
            // returned.
            const float s = static_cast<float>(size);
            c.RoundRect(0, 0, s, s, radius, kWhite);
          }};
}

void StarShape(SpriteCanvas& c, Vector2 o, float r, Color fill) { c.Star(o, r, r * 0.45f, 5, fill); }

// The little aircraft of the loading cover and the locked last page, seen from the side.
void SidePlane(SpriteCanvas& c, float x, float y, float s, Color body, Color accent) {
  // Maps the aircraft's own units to the canvas. LoadingPlane uses x 10, y 40 and s 2.3, so the
  // nose point (100, 14) lands at (240, 72.2), inside its 256 x 128 cell.
  auto p = [&](float px, float py) { return Vector2{x + px * s, y + py * s}; };
  c.Polygon({p(0, 10), p(8, 4), p(80, 2), p(96, 8), p(100, 14), p(80, 18), p(10, 16)}, body);  // fuselage
  c.Polygon({p(4, 8), p(0, -10), p(8, -10), p(20, 6)}, body);                                  // fin
  c.Polygon({p(40, 12), p(58, 12), p(36, 30), p(28, 30)}, accent);                             // wing
  c.Polygon({p(84, 6), p(92, 6), p(96, 10), p(86, 10)}, Rgb(0x1B2B4D));                        // windscreen
  // Six windows, at 30 to 70 units along the body. They come last because a shape drawn earlier
  // would lie under the fuselage.
  for (int i = 0; i < 6; ++i) c.Circle(p(30 + 8 * static_cast<float>(i), 8), 1.6f * s, Rgb(0x1B2B4D));
}
}  // namespace

// The names are the keys under which the index lists the sprites, so renaming one makes the bake
// fail wherever the old name is still asked for. Within a sprite, later shapes cover earlier ones.
std::vector<SpriteSource> InterfaceSprites() {
  std::vector<SpriteSource> out;
  // The rectangle reaches from -1 to 9, past the 8-pixel cell on each side, so its outline stays
  // off the canvas and the whole cell is filled.
  out.push_back({.Name = "white", .Width = 8, .Height = 8, .Trim = false, .Draw = [](SpriteCanvas& c) {
                   c.RoundRect(-1, -1, 10, 10, 0, kWhite);
                 }});
  // Nothing is drawn. With trimming on, the packer would cut this to a single pixel; off, the full
  // 8 x 8 cell stays in the atlas.
  out.push_back({.Name = "space", .Width = 8, .Height = 8, .Trim = false, .Draw = [](SpriteCanvas&) {}});
  out.push_back(Sliced("button", 48, 16, 12));
  out.push_back(Sliced("panel", 64, 20, 16));
  out.push_back({.Name = "circle", .Trim = false, .Draw = [](SpriteCanvas& c) { c.Circle({32, 32}, 31, kWhite); }});
  out.push_back(Icon("star", [](SpriteCanvas& c) { StarShape(c, {32, 34}, 30, kWhite); }));
  out.push_back(Icon("clock", [](SpriteCanvas& c) {
    c.Circle({32, 32}, 28, kWhite, kStroke);
    // Both hands are one line bent at the centre (32, 32), so they join without a gap.
    c.Line({{32, 16}, {32, 32}, {44, 38}}, kStroke, kWhite);
  }));
  out.push_back(Icon("arrow", [](SpriteCanvas& c) {
    c.Line({{38, 14}, {20, 32}, {38, 50}}, kStroke + 2, kWhite);
    c.Line({{22, 32}, {50, 32}}, kStroke + 2, kWhite);
  }));
  out.push_back(Icon("lock", [](SpriteCanvas& c) {
    // The arc ends at x 32 - 13 = 19 and 32 + 13 = 45, where the two short legs take over. The
    // body starts at y 30 and is drawn later, so it hides the leg ends at y 32.
    c.Line(Arc({32, 28}, 13, 180, 360), kStroke, kWhite);
    c.Line({{19, 28}, {19, 32}}, kStroke, kWhite);
    c.Line({{45, 28}, {45, 32}}, kStroke, kWhite);
    c.RoundRect(12, 30, 40, 28, 6, kWhite);
    // The keyhole is painted in a dark colour over the body, not cut out of it.
    c.Circle({32, 42}, 4, Rgb(0x14213D));
    c.RoundRect(30, 42, 4, 9, 1, Rgb(0x14213D));
  }));
  out.push_back(Icon("check", [](SpriteCanvas& c) { c.Line({{13, 34}, {27, 47}, {51, 19}}, kStroke + 2, kWhite); }));
  out.push_back(Icon("cross", [](SpriteCanvas& c) {
    c.Line({{17, 17}, {47, 47}}, kStroke + 2, kWhite);
    c.Line({{47, 17}, {17, 47}}, kStroke + 2, kWhite);
  }));
  out.push_back(Icon("info", [](SpriteCanvas& c) {
    c.Circle({32, 32}, 27, kWhite, kStroke);
    c.Circle({32, 20}, 4, kWhite);
    c.Line({{32, 30}, {32, 46}}, kStroke, kWhite);
  }));
  out.push_back(Icon("pause", [](SpriteCanvas& c) {
    c.RoundRect(18, 14, 10, 36, 3, kWhite);
    c.RoundRect(36, 14, 10, 36, 3, kWhite);
  }));
  out.push_back(Icon("plus", [](SpriteCanvas& c) {
    c.Line({{32, 14}, {32, 50}}, kStroke + 2, kWhite);
    c.Line({{14, 32}, {50, 32}}, kStroke + 2, kWhite);
  }));
  out.push_back(Icon("minus", [](SpriteCanvas& c) { c.Line({{14, 32}, {50, 32}}, kStroke + 2, kWhite); }));
  out.push_back(Icon("coin", [](SpriteCanvas& c) {
    // The darker disc spans y 3 to 61 and the lighter one above it 3 to 57, so they meet at the
    // top and a 4-pixel rim shows at the bottom.
    c.Circle({32, 32}, 29, Rgb(0xE09A00));
    c.Circle({32, 30}, 27, Rgb(0xFFCA28));
    c.Circle({32, 30}, 19, Rgb(0xE09A00), 3);
    c.Star({32, 30}, 11, 5, 5, Rgb(0xFFF3C4));
  }));
  out.push_back(Icon("ring", [](SpriteCanvas& c) {
    c.Circle({32, 32}, 27, Rgb(0xE09A00), 10);
    c.Circle({32, 31}, 26, Rgb(0xFFCA28), 6);
  }));
  out.push_back({.Name = "Christmas Star-62", .Width = 96, .Height = 96, .Draw = [](SpriteCanvas& c) {
                   // Three stars from largest to smallest: a dark edge, the face two pixels
                   // higher, and a pale highlight up and to the left.
                   c.Star({48, 51}, 45, 20, 5, Rgb(0xE09A00));
                   c.Star({48, 49}, 40, 18, 5, Rgb(0xFFCA28));
                   c.Star({44, 44}, 14, 6, 5, Rgb(0xFFF3C4, 0.8f));
                 }});
  out.push_back({.Name = "Delete-104", .Width = 96, .Height = 96, .Draw = [](SpriteCanvas& c) {
                   c.Star({48, 50}, 42, 19, 5, kWhite, kStroke);
                   c.Line({{36, 40}, {60, 64}}, kStroke, kWhite);
                   c.Line({{60, 40}, {36, 64}}, kStroke, kWhite);
                 }});
  out.push_back(Icon("Downloading Updates-104", [](SpriteCanvas& c) {
    c.Line({{32, 10}, {32, 40}}, kStroke, kWhite);
    c.Line({{20, 30}, {32, 42}, {44, 30}}, kStroke, kWhite);
    c.Line({{12, 42}, {12, 52}, {52, 52}, {52, 42}}, kStroke, kWhite);
  }));
  out.push_back(Icon("Tilt", [](SpriteCanvas& c) {
    c.Polygon({{22, 12}, {46, 18}, {38, 54}, {14, 48}}, kWhite);
    // The dark screen lies on the white body and leaves a rim. The two arcs below share a centre
    // and sit 180 degrees apart, on opposite sides of the device.
    c.Polygon({{25, 17}, {41, 21}, {35, 47}, {19, 43}}, Rgb(0x24355A));
    c.Line(Arc({30, 33}, 27, 200, 250, 10), 4, kWhite);
    c.Line(Arc({30, 33}, 27, 20, 70, 10), 4, kWhite);
  }));
  out.push_back(Icon("Joystick", [](SpriteCanvas& c) {
    c.Circle({32, 32}, 26, kWhite, kStroke);
    c.Circle({38, 26}, 11, kWhite);
  }));
  out.push_back({.Name = "AirplaneFront", .Width = 128, .Height = 96, .Draw = [](SpriteCanvas& c) {
                   // The shapes mirror about x 64: the engines, for example, sit 30 pixels to
                   // either side, at 34 and 94.
                   c.RoundRect(4, 42, 120, 10, 5, kWhite);  // wings
                   c.Circle({64, 46}, 16, kWhite);          // fuselage
                   c.RoundRect(60, 8, 8, 36, 4, kWhite);    // fin
                   c.RoundRect(40, 20, 48, 6, 3, kWhite);   // tailplane
                   c.Circle({34, 56}, 7, kWhite);           // engines
                   c.Circle({94, 56}, 7, kWhite);
                   c.Circle({64, 44}, 7, Rgb(0x14213D));
                 }});
  out.push_back({.Name = "LoadingPlane", .Width = 256, .Height = 128, .Draw = [](SpriteCanvas& c) {
                   SidePlane(c, 10, 40, 2.3f, Rgb(0xEEF3FA), Rgb(0xFFA400));
                 }});
  // One sprite per animation frame. Trimming is off so that the frames all keep the same cell, and
  // i is captured by value since the drawing runs after the loop.
  for (int i = 0; i < 8; ++i)
    out.push_back({.Name = "spinner_" + std::to_string(i), .Trim = false, .Draw = [i](SpriteCanvas& c) {
                     for (int k = 0; k < 8; ++k) {
                       // Dot 0 is at the top, (32, 10), and the others follow clockwise, 45
                       // degrees apart; dot 2 is at (54, 32).
                       const float a = static_cast<float>(k) * kPi / 4 - kPi / 2;
                       // Steps since the bright head passed this dot. Adding 8 keeps the remainder
                       // from going negative: in frame 0, dot 7 gives (0 - 7 + 8) % 8 = 1. Opacity
                       // falls from 1 at age 0 to 0.23 at age 7.
                       const int age = (i - k + 8) % 8;
                       c.Circle({32 + 22 * std::cos(a), 32 + 22 * std::sin(a)}, 5,
                                Color(1, 1, 1, 1.0f - static_cast<float>(age) * 0.11f));
                     }
                   }});
  return out;
}

}  // namespace tv
