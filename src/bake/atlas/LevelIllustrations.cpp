// The level icons' pictures: small flat scenes of the island in a rounded frame. Each level
// names one in content/levels.json; several levels share a picture (content/ui/atlas.json).
#include <cmath>

#include "bake/atlas/SpriteSources.h"

namespace tv {

namespace {
// The scenes below place most things by fixed coordinates for this size, so changing it alone
// would not rescale them.
constexpr int kW = 224, kH = 156;
constexpr float kPi = 3.14159265358979f;

constexpr Color Rgb(uint32_t rgb, float a = 1) {
  return {static_cast<float>((rgb >> 16) & 255) / 255.0f, static_cast<float>((rgb >> 8) & 255) / 255.0f,
          static_cast<float>(rgb & 255) / 255.0f, a};
}

const Color kDaySkyTop = Rgb(0x4FA3E0), kDaySkyLow = Rgb(0xBFE3F7);
const Color kGrass = Rgb(0x5CB85C), kGrassDark = Rgb(0x3E8E41), kSea = Rgb(0x2E86C1), kSeaLight = Rgb(0x5DADE2);
const Color kSand = Rgb(0xF4D58D), kRock = Rgb(0x7D8597), kSnow = Rgb(0xF5F7FA), kWhite = Color::White();
const Color kPlane = Rgb(0xF8FAFC), kAccent = Rgb(0xFFA400), kNavy = Rgb(0x14213D);

// (x, y) is the centre of the left puff, not of the cloud, which spans x - 10s to x + 36s. The
// pieces overlap, so a much more transparent colour would show the seams.
void Cloud(SpriteCanvas& c, float x, float y, float s, Color col = Color(1, 1, 1, 0.95f)) {
  c.Circle({x, y}, 10 * s, col);
  c.Circle({x + 12 * s, y - 6 * s}, 13 * s, col);
  c.Circle({x + 26 * s, y}, 10 * s, col);
  c.RoundRect(x - 6 * s, y - 2 * s, 40 * s, 12 * s, 6 * s, col);
}

// base is roughly the horizon. The far ridge waves between base - 22 and base + 2, the near one
// between base and base + 16, and the near one is drawn second to cover the far one's foot.
void Hills(SpriteCanvas& c, float base, Color far, Color near) {
  std::vector<Vector2> back{{0, kH}, {0, base - 10}};
  std::vector<Vector2> front{{0, kH}, {0, base + 8}};
  // Seventeen points, 14 pixels apart, reach from x 0 to 224. With the bottom corners added before
  // and after, each ridge becomes a closed shape down to the lower edge.
  for (int i = 0; i <= 16; ++i) {
    const float x = static_cast<float>(kW) * static_cast<float>(i) / 16;
    back.push_back({x, base - 10 - 12 * std::sin(x * 0.035f + 1)});
    front.push_back({x, base + 8 - 8 * std::sin(x * 0.05f)});
  }
  back.push_back({static_cast<float>(kW), kH});
  front.push_back({static_cast<float>(kW), kH});
  c.Polygon(back, far);
  c.Polygon(front, near);
}

void Sea(SpriteCanvas& c, float top) {
  // Overhangs the left, right and bottom edges by 2 pixels so that no sky shows there.
  c.RoundRect(-2, top, kW + 4, kH - top + 2, 0, kSea);
  for (int i = 0; i < 5; ++i) {
    const float y = top + 10 + static_cast<float>(i) * 12;
    // Odd rows start 18 pixels later, half the spacing of 36, so the waves are staggered: row 0
    // begins at x 10, row 1 at 28.
    for (float x = 10 + static_cast<float>(i % 2) * 18; x < kW; x += 36)
      c.Line({{x, y}, {x + 8, y - 3}, {x + 16, y}}, 2.5f, kSeaLight);
  }
}

// A light aircraft seen from the side, nose right; (x, y) its centre.
void Plane(SpriteCanvas& c, float x, float y, float s, Color body = kPlane, bool jet = false) {
  // Shapes are given in units around the centre, from the fin at -44 to the nose at 40, so at
  // scale 1.2 the aircraft is about 101 pixels long. The jet flag only swaps the short wing for a
  // swept one that reaches 22 units down.
  auto p = [&](float px, float py) { return Vector2{x + px * s, y + py * s}; };
  c.Polygon({p(-40, -2), p(-30, -6), p(28, -6), p(40, 0), p(28, 6), p(-34, 5)}, body);
  c.Polygon({p(-38, -3), p(-44, -20), p(-34, -20), p(-24, -4)}, body);
  if (jet)
    c.Polygon({p(0, 2), p(10, 2), p(-14, 22), p(-22, 22)}, Rgb(0xD0D8E4));
  else
    c.Polygon({p(-6, -1), p(8, -1), p(6, 4), p(-8, 4)}, Rgb(0xD0D8E4));
  c.Polygon({p(18, -5), p(28, -5), p(34, -1), p(20, -1)}, kNavy);
  c.RoundRect(x - 26 * s, y - 1 * s, 44 * s, 3 * s, 1.5f * s, kAccent);
}

void Runway(SpriteCanvas& c, float y) {
  c.Polygon({{30, y}, {194, y}, {224, kH}, {0, kH}}, Rgb(0x4A4E57));
  for (int i = 0; i < 5; ++i) {
    // Each mark fills the first half of its fifth of the runway's height. With y 108 the height is
    // 48, so the first mark runs from 108 to 112.8 and the next starts at 117.6.
    const float t = static_cast<float>(i) / 5, t2 = t + 0.1f;
    const float y0 = y + (kH - y) * t, y1 = y + (kH - y) * t2;
    // The marks are centred on x 112, the middle of the picture, and widen towards the viewer as
    // the runway does.
    c.Polygon({{110, y0}, {114, y0}, {115 + 2 * t2, y1}, {109 - 2 * t2, y1}}, kWhite);
  }
}

void Sun(SpriteCanvas& c, float x, float y, float r, Color col = Rgb(0xFFD54F)) {
  // A halo in the sun's own colour, drawn first so that the solid disc covers all but its outer 6
  // pixels.
  c.Circle({x, y}, r + 6, Color(col.r, col.g, col.b, 0.3f));
  c.Circle({x, y}, r, col);
}

void Mountains(SpriteCanvas& c, float base) {
  c.Polygon({{-10, base}, {50, base - 70}, {110, base}}, kRock);
  // The cap starts at the peak's own point, so moving a peak means moving its cap as well. The
  // second mountain is drawn later and overlaps the first one's right foot.
  c.Polygon({{50, base - 70}, {36, base - 50}, {48, base - 54}, {56, base - 46}, {64, base - 56}}, kSnow);
  c.Polygon({{70, base}, {150, base - 95}, {234, base}}, Rgb(0x6C7486));
  c.Polygon({{150, base - 95}, {132, base - 70}, {146, base - 74}, {156, base - 64}, {168, base - 74}}, kSnow);
}

// (x, y) is the foot of the trunk; the fronds all start at its top, (x + 6, y - 34).
void Palm(SpriteCanvas& c, float x, float y) {
  c.Line({{x, y}, {x + 4, y - 18}, {x + 6, y - 34}}, 4, Rgb(0x8D6E63));
  for (float a : {200.0f, 240.0f, 290.0f, 330.0f, 10.0f}) {
    const float r = a * kPi / 180;
    // Angles from 200 to 330 point upwards because y runs down, and the added 6 makes the tips
    // droop: the frond at 200 degrees ends about 2 pixels below the crown.
    c.Line({{x + 6, y - 34}, {x + 6 + 18 * std::cos(r), y - 34 + 12 * std::sin(r) + 6}}, 5, kGrassDark);
  }
}

void Island(SpriteCanvas& c, float x, float y, float w) {
  // x is the island's middle. The grass is inset by 8 on each side and sits 6 higher, which leaves
  // the sand as a beach, so w must be well above 16.
  c.RoundRect(x - w / 2, y - 10, w, 22, 11, kSand);
  c.RoundRect(x - w / 2 + 8, y - 16, w - 16, 14, 7, kGrass);
}

void Flame(SpriteCanvas& c, float x, float y, float s) {
  // (x, y) is the middle of the flame's foot and the tip is 34s above it. The yellow core follows,
  // so that it lies on the orange.
  c.Polygon({{x - 14 * s, y},
             {x - 10 * s, y - 22 * s},
             {x - 2 * s, y - 14 * s},
             {x + 2 * s, y - 34 * s},
             {x + 10 * s, y - 16 * s},
             {x + 14 * s, y}},
            Rgb(0xFF7043));
  c.Polygon({{x - 7 * s, y}, {x - 4 * s, y - 12 * s}, {x + 2 * s, y - 20 * s}, {x + 6 * s, y - 8 * s}, {x + 8 * s, y}},
            Rgb(0xFFD54F));
}

void Dashes(SpriteCanvas& c, std::vector<Vector2> points, Color col) {
  // Writing i + 1 < size instead of subtracting from the unsigned size keeps an empty list from
  // wrapping round; fewer than two points draw nothing.
  for (size_t i = 0; i + 1 < points.size(); ++i)
    for (int k = 0; k < 4; ++k) {
      // Every leg gets four dashes, each 0.12 of its length with a gap of 0.13, so a longer leg
      // has longer dashes and not more of them.
      const float t0 = static_cast<float>(k) / 4, t1 = t0 + 0.12f;
      const Vector2 a = points[i] + (points[i + 1] - points[i]) * t0;
      const Vector2 b = points[i] + (points[i + 1] - points[i]) * t1;
      c.Line({a, b}, 3, col);
    }
}

void DaySky(SpriteCanvas& c) { c.Gradient(kDaySkyTop, kDaySkyLow); }

// Wraps a scene so that all pictures share one size and one frame. Trimming is off, which keeps
// the full 224 x 156 cell.
SpriteSource Picture(std::string name, std::function<void(SpriteCanvas&)> draw) {
  return {.Name = std::move(name),
          .Width = kW,
          .Height = kH,
          .Trim = false,
          .Draw = [draw = std::move(draw)](SpriteCanvas& c) {
            draw(c);
            // The clip must come last, since the scenes paint right into the corners and would
            // fill them again.
            c.ClipRoundRect(0, 0, kW, kH, 14);
          }};
}
}  // namespace

// Each scene is painted from back to front, usually sky, land, then objects, so the order of the
// calls decides what covers what. The names must match what the levels or the aliases ask for.
std::vector<SpriteSource> LevelIllustrations() {
  std::vector<SpriteSource> out;
  out.push_back(Picture("LevelIcon_Training", [](SpriteCanvas& c) {
    DaySky(c);
    Hills(c, 100, kGrassDark, kGrass);
    Runway(c, 108);
    Cloud(c, 24, 30, 0.8f);
    Plane(c, 120, 62, 1.2f);
  }));
  out.push_back(Picture("LevelIcon_Departure", [](SpriteCanvas& c) {
    DaySky(c);
    Hills(c, 110, kGrassDark, kGrass);
    Dashes(c, {{30, 120}, {90, 70}, {160, 60}, {200, 30}}, kWhite);
    // The rings sit on the route's second and third points, so these coordinates must change
    // together with the dashes above.
    for (Vector2 p : {Vector2{90, 70}, Vector2{160, 60}}) c.Circle(p, 8, kAccent, 4);
    Plane(c, 56, 96, 0.7f);
  }));
  out.push_back(Picture("LevelIcon_Cargo", [](SpriteCanvas& c) {
    DaySky(c);
    Hills(c, 118, kGrassDark, kGrass);
    // The two cords start at (112, 60) under the canopy and end at y 90, just inside the crate,
    // which is drawn later and covers their ends.
    c.Line({{112, 60}, {96, 90}}, 2, kWhite);
    c.Line({{112, 60}, {128, 90}}, 2, kWhite);
    c.Line(std::vector<Vector2>{{86, 62}, {112, 44}, {138, 62}}, 14, Rgb(0xFF7043));
    c.RoundRect(98, 88, 28, 24, 3, Rgb(0xA1887F));
    c.Line({{98, 100}, {126, 100}}, 2, Rgb(0x6D4C41));
    Plane(c, 60, 30, 0.8f, kPlane, true);
  }));
  out.push_back(Picture("LevelIcon_Fire", [](SpriteCanvas& c) {
    c.Gradient(Rgb(0xF2994A), Rgb(0xFCE38A));
    Hills(c, 112, Rgb(0x6D8B3A), Rgb(0x4E6B2A));
    Flame(c, 70, 122, 1.2f);
    Flame(c, 150, 126, 0.9f);
    c.Circle({60, 70}, 22, Color(0.3f, 0.3f, 0.32f, 0.5f));
    Plane(c, 150, 52, 1.0f, Rgb(0xFFD54F));
    // Six streaks leave the aircraft and lean 6 pixels left, ending at y 96, about where the tip
    // of the right flame is: 126 - 34 * 0.9 = 95.4.
    for (int i = 0; i < 6; ++i) c.Line({{146 + 3.0f * i, 60}, {140 + 3.0f * i, 96}}, 2, Color(0.7f, 0.85f, 1, 0.8f));
  }));
  out.push_back(Picture("LevelIcon_SeaPlane", [](SpriteCanvas& c) {
    DaySky(c);
    Sea(c, 96);
    Cloud(c, 150, 30, 0.9f);
    Plane(c, 100, 80, 1.1f);
    // The float spans y 94 to 99, across the sea's upper edge at 96, so the aircraft seems to rest
    // on the water.
    c.RoundRect(70, 94, 56, 5, 2.5f, Rgb(0xD0D8E4));
  }));
  out.push_back(Picture("LevelIcon_Island", [](SpriteCanvas& c) {
    DaySky(c);
    Sea(c, 104);
    Island(c, 112, 108, 120);
    // Both trunks stand on the grass, which covers y 92 to 106 for an island placed at 108.
    Palm(c, 92, 98);
    Palm(c, 130, 100);
    Sun(c, 186, 34, 16);
    Plane(c, 56, 44, 0.6f);
  }));
  out.push_back(Picture("LevelIcon_Hopping", [](SpriteCanvas& c) {
    DaySky(c);
    Sea(c, 92);
    Island(c, 40, 112, 60);
    Island(c, 112, 100, 56);
    Island(c, 186, 116, 60);
    // The route's points use the x of the three islands, 40, 112 and 186, so the path leads from
    // one to the next.
    Dashes(c, {{40, 96}, {112, 60}, {186, 100}}, kWhite);
    Plane(c, 112, 56, 0.55f);
  }));
  out.push_back(Picture("LevelIcon_Free", [](SpriteCanvas& c) {
    DaySky(c);
    Sun(c, 44, 40, 18);
    Cloud(c, 120, 110, 1.1f);
    Cloud(c, 20, 120, 0.8f);
    Plane(c, 130, 60, 1.1f);
    for (int i = 0; i < 3; ++i) c.Circle({60.0f + 28 * i, 86.0f - 8 * i}, 7, Rgb(0xFFCA28), 3);
  }));
  out.push_back(Picture("LevelIcon_Night", [](SpriteCanvas& c) {
    c.Gradient(Rgb(0x0B1433), Rgb(0x2A3A6E));
    for (Vector2 p :
         {Vector2{30, 30}, Vector2{70, 20}, Vector2{120, 40}, Vector2{180, 26}, Vector2{200, 60}, Vector2{50, 70}})
      c.Star(p, 4, 1.8f, 4, Color(1, 1, 0.85f, 0.9f));
    c.Circle({170, 44}, 18, Rgb(0xFFF3C4));
    // This disc, in a colour between the sky's two, covers part of the moon and leaves a crescent.
    // If the sky's colours change, it has to follow them.
    c.Circle({178, 38}, 16, Rgb(0x1A2550));
    Hills(c, 116, Rgb(0x16233F), Rgb(0x0F1A30));
    for (int i = 0; i < 6; ++i) c.Circle({40.0f + 28 * i, 132}, 2.5f, kAccent);
    Plane(c, 90, 80, 0.8f, Rgb(0xC9D3E3));
  }));
  out.push_back(Picture("LevelIcon_Dusk", [](SpriteCanvas& c) {
    c.Gradient(Rgb(0x5B3C88), Rgb(0xFF9966));
    // The sun's centre is on the sea's upper edge at y 110. The sea is drawn after it and hides
    // the lower half, so the sun appears to be setting.
    Sun(c, 112, 110, 26, Rgb(0xFFCC66));
    Sea(c, 110);
    Plane(c, 80, 56, 0.9f, Rgb(0x2B1D44));
  }));
  out.push_back(Picture("LevelIcon_Storm", [](SpriteCanvas& c) {
    c.Gradient(Rgb(0x3C4454), Rgb(0x7A8494));
    Cloud(c, 40, 40, 1.6f, Rgb(0x5A6272));
    Cloud(c, 120, 34, 1.8f, Rgb(0x4A5262));
    c.Polygon({{120, 56}, {104, 92}, {118, 92}, {108, 128}, {138, 82}, {122, 82}, {134, 56}}, Rgb(0xFFE66D));
    Plane(c, 60, 100, 0.7f);
  }));
  out.push_back(Picture("LevelIcon_Rain", [](SpriteCanvas& c) {
    c.Gradient(Rgb(0x6B7B8F), Rgb(0xB0BCC9));
    Hills(c, 118, kGrassDark, Rgb(0x4A8B4C));
    Cloud(c, 40, 34, 1.4f, Rgb(0x8592A3));
    Cloud(c, 130, 40, 1.5f, Rgb(0x77849A));
    for (int i = 0; i < 14; ++i) {
      // The drops start at y 60, 69 or 78 in turn, so that they do not form one straight row; x
      // runs from 20 to 202.
      const float x = 20 + 14.0f * i, y = 60 + 9.0f * (i % 3);
      c.Line({{x, y}, {x - 5, y + 14}}, 2, Color(0.85f, 0.92f, 1, 0.8f));
    }
    Plane(c, 150, 90, 0.7f);
  }));
  out.push_back(Picture("LevelIcon_Mountain", [](SpriteCanvas& c) {
    DaySky(c);
    Mountains(c, 130);
    // Starts at y 126, above the mountains' base at 130, so the grass hides their straight lower
    // edge.
    c.RoundRect(-2, 126, kW + 4, 32, 0, kGrass);
    Cloud(c, 30, 40, 0.8f);
    Plane(c, 150, 30, 0.7f);
  }));
  out.push_back(Picture("LevelIcon_Jet", [](SpriteCanvas& c) {
    c.Gradient(Rgb(0x2F80ED), Rgb(0x9BD0FF));
    // Speed lines behind the jet. The aircraft is drawn later and covers the end of the line at y
    // 72.
    for (int i = 0; i < 4; ++i) c.Line({{20, 60.0f + 12 * i}, {90, 60.0f + 12 * i}}, 3, Color(1, 1, 1, 0.6f));
    Cloud(c, 150, 120, 1.0f);
    Plane(c, 136, 72, 1.3f, kPlane, true);
  }));
  out.push_back(Picture("LevelIcon_Rescue", [](SpriteCanvas& c) {
    DaySky(c);
    Hills(c, 112, kGrassDark, kGrass);
    c.RoundRect(150, 28, 48, 48, 10, kWhite);
    // Both bars of the cross are centred on (174, 52), the middle of the white square, so all
    // three must move together.
    c.RoundRect(168, 36, 12, 32, 2, Rgb(0xE53935));
    c.RoundRect(158, 46, 32, 12, 2, Rgb(0xE53935));
    Plane(c, 80, 70, 0.9f);
  }));
  out.push_back(Picture("LevelIcon_Engine", [](SpriteCanvas& c) {
    DaySky(c);
    Hills(c, 118, kGrassDark, kGrass);
    // The puffs trail back and upwards from the tail, growing and fading: the last is at (28, 42)
    // with radius 17 and opacity 0.34.
    for (int i = 0; i < 4; ++i)
      c.Circle({70.0f - 14 * i, 66.0f - 8 * i}, 8.0f + 3 * i, Color(0.35f, 0.35f, 0.38f, 0.7f - 0.12f * i));
    Plane(c, 110, 74, 1.0f);
    // With three points and an inner radius just under half the outer one, the star is almost a
    // plain triangle, here the warning sign.
    c.Star({176, 40}, 18, 8, 3, Rgb(0xFFD54F));
    c.Line({{176, 30}, {176, 42}}, 4, kNavy);
    c.Circle({176, 48}, 2.5f, kNavy);
  }));
  out.push_back(Picture("LevelIcon_Final", [](SpriteCanvas& c) {
    c.Gradient(Rgb(0x14213D), Rgb(0x3A5A98));
    // The trophy mirrors about x 112: the bowl, handles, stem and foot all have matching points
    // whose x values add up to 224.
    c.Polygon({{84, 40}, {140, 40}, {134, 78}, {112, 92}, {90, 78}}, Rgb(0xFFCA28));
    c.Line(std::vector<Vector2>{{86, 46}, {70, 48}, {74, 64}, {90, 70}}, 5, Rgb(0xFFCA28));
    c.Line(std::vector<Vector2>{{138, 46}, {154, 48}, {150, 64}, {134, 70}}, 5, Rgb(0xFFCA28));
    c.RoundRect(106, 90, 12, 18, 2, Rgb(0xE0A000));
    c.RoundRect(90, 106, 44, 12, 3, Rgb(0xE0A000));
    for (Vector2 p : {Vector2{40, 40}, Vector2{186, 50}, Vector2{60, 110}, Vector2{170, 116}})
      c.Star(p, 8, 3.5f, 5, Rgb(0xFFF3C4));
  }));
  out.push_back(Picture("LevelIcon_Soon", [](SpriteCanvas& c) {
    c.Gradient(Rgb(0x24355A), Rgb(0x14213D));
    // The hook of the question mark is one bent line ending at (112, 84); the dot below shares its
    // x.
    c.Line(std::vector<Vector2>{{96, 56}, {98, 44}, {112, 38}, {126, 44}, {128, 58}, {114, 70}, {112, 84}}, 10, kWhite);
    c.Circle({112, 104}, 7, kWhite);
  }));
  return out;
}

}  // namespace tv
