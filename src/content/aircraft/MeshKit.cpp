/*
 * Turns shape formulas into closed triangle pieces and gathers them into one mesh. The loft, wing
 * and lathe functions supply a point for each row and column; Surface samples them, caps open
 * ends, applies the current placement and hands the grid to AddGrid, which paints faces, settles
 * winding and sums normals. Pieces pile up in shared lists until Build splits vertices by paint
 * and groups indices by slot. Placement is read as a piece is added, so set it first; functions
 * here that change it put the old one back.
 */
#include "content/aircraft/MeshKit.h"

#include <algorithm>
#include <cmath>

namespace tv {

namespace {
constexpr float kTwoPi = 6.28318530718f;

bool SamePaint(const Paint& a, const Paint& b) {
  return a.Slot == b.Slot && a.Tint.r == b.Tint.r && a.Tint.g == b.Tint.g && a.Tint.b == b.Tint.b &&
         a.Tint.a == b.Tint.a;
}

bool RowMeets(const std::vector<MeshKit::GridPoint>& grid, int row, int cols) {
  const Vector3 first = grid[static_cast<size_t>(row * cols)].Position;
  for (int c = 1; c < cols; ++c)
    if ((grid[static_cast<size_t>(row * cols + c)].Position - first).SqrMagnitude() > 1e-10f) return false;
  return true;
}

// The end row again and its centre: the cap is two more rows of the grid, and the repeated row
// keeps its edge sharp.
void AddCapRows(std::vector<MeshKit::GridPoint>& out, const std::vector<MeshKit::GridPoint>& grid, int row, int cols,
                bool before) {
  MeshKit::GridPoint centre{};
  for (int c = 0; c < cols; ++c) {
    centre.Position += grid[static_cast<size_t>(row * cols + c)].Position / static_cast<float>(cols);
    centre.PaintAt += grid[static_cast<size_t>(row * cols + c)].PaintAt / static_cast<float>(cols);
  }
  auto ring = grid.begin() + row * cols;
  // The centre goes on the outside: centre, ring, then the grid's own first row, or at the far end
  // last row, ring, centre. The ring coincides with the row it repeats, so AddGrid drops the strip
  // between them as having no area.
  if (before) {
    out.insert(out.end(), static_cast<size_t>(cols), centre);
    out.insert(out.end(), ring, ring + cols);
  } else {
    out.insert(out.end(), ring, ring + cols);
    out.insert(out.end(), static_cast<size_t>(cols), centre);
  }
}
}  // namespace

Painter Plain(const Color& c, int slot) {
  return [c, slot](const Vector3&, float) { return Paint{.Tint = c, .Slot = slot}; };
}

void MeshKit::Surface(int rows, int cols, const std::function<GridPoint(int row, int col)>& at, const Painter& paint) {
  if (rows < 2 || cols < 3) return;
  std::vector<GridPoint> grid;
  grid.reserve(static_cast<size_t>(rows * cols));
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) grid.push_back(at(r, c));
  std::vector<GridPoint> capped;
  const bool capFirst = !RowMeets(grid, 0, cols), capLast = !RowMeets(grid, rows - 1, cols);
  if (capFirst) AddCapRows(capped, grid, 0, cols, true);
  capped.insert(capped.end(), grid.begin(), grid.end());
  if (capLast) AddCapRows(capped, grid, rows - 1, cols, false);
  const int total = static_cast<int>(capped.size()) / cols;
  // Only positions are placed; PaintAt stays in the piece's own coordinates, so the livery does
  // not shift when a part is moved or mirrored.
  for (GridPoint& p : capped) p.Position = placement_.MultiplyPoint3x4(p.Position);
  AddGrid(capped, total, cols, paint);
}

void MeshKit::AddGrid(const std::vector<GridPoint>& grid, int rows, int cols, const Painter& paint) {
  const uint32_t base = static_cast<uint32_t>(positions_.size());
  Vector3 centroid;
  for (const GridPoint& p : grid) {
    positions_.push_back(p.Position);
    centroid += p.Position / static_cast<float>(grid.size());
  }
  normals_.resize(positions_.size());
  auto index = [&](int r, int c) { return static_cast<uint32_t>(r * cols + (c % cols)); };
  std::vector<Triangle> added;
  float outward = 0;  // the enclosed volume's sign: negative when the grid runs inside out
  for (int r = 0; r + 1 < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      const uint32_t q[4] = {index(r, c), index(r + 1, c), index(r + 1, c + 1), index(r, c + 1)};
      Vector3 paintAt;
      for (uint32_t i : q) paintAt += grid[i].PaintAt * 0.25f;
      const Paint look = paint(paintAt, (static_cast<float>(c) + 0.5f) / static_cast<float>(cols));
      const uint32_t halves[2][3] = {{q[0], q[1], q[2]}, {q[0], q[2], q[3]}};
      for (const auto& [a, b, d] : halves) {
        const Vector3 n = Vector3::Cross(grid[b].Position - grid[a].Position, grid[d].Position - grid[a].Position);
        if (n.SqrMagnitude() < 1e-14f) continue;  // where a row meets in a point
        // n is twice the triangle's area vector, so each term is six times the signed volume of a
        // tetrahedron with its tip at the centroid.
        outward += Vector3::Dot(n, (grid[a].Position + grid[b].Position + grid[d].Position) / 3.0f - centroid);
        added.push_back({{base + a, base + b, base + d}, look});
      }
    }
  for (Triangle& t : added) {
    // A mirroring placement, or a wing with Side -1 instead of 1, flips the grid's winding;
    // swapping two corners turns the faces back outwards. This must precede the normals, which
    // follow the corner order.
    if (outward < 0) std::swap(t.V[1], t.V[2]);
    const Vector3 n = Vector3::Cross(positions_[t.V[1]] - positions_[t.V[0]], positions_[t.V[2]] - positions_[t.V[0]]);
    // The cross product is left unnormalised, so larger faces pull harder on a shared vertex's
    // normal; Build normalises the sum.
    for (uint32_t v : t.V) normals_[v] += n;
    triangles_.push_back(t);
  }
}

std::shared_ptr<Mesh> MeshKit::Build() const {
  auto mesh = std::make_shared<Mesh>();
  // One output vertex per kit vertex and paint.
  std::vector<std::vector<std::pair<Paint, uint32_t>>> split(positions_.size());
  std::vector<std::vector<uint32_t>> bySlot(SlotCount);
  for (const Triangle& t : triangles_) {
    const int slot = std::clamp(t.Look.Slot, 0, SlotCount - 1);
    for (uint32_t v : t.V) {
      auto& copies = split[v];
      auto it = std::find_if(copies.begin(), copies.end(), [&](const auto& c) { return SamePaint(c.first, t.Look); });
      if (it == copies.end()) {
        copies.emplace_back(t.Look, static_cast<uint32_t>(mesh->Vertices.size()));
        mesh->Vertices.push_back(positions_[v]);
        // Copies of a vertex share one summed normal, so shading runs smoothly across a colour
        // edge. If opposing faces cancel out, up stands in.
        const Vector3 n = normals_[v].Normalized();
        mesh->Normals.push_back(n.SqrMagnitude() > 0.5f ? n : Vector3::Up());
        mesh->Colors.push_back(t.Look.Tint);
        // emplace_back may have reallocated the list, so the old iterator cannot be used.
        it = copies.end() - 1;
      }
      bySlot[static_cast<size_t>(slot)].push_back(it->second);
    }
  }
  int last = 0;
  for (int s = 0; s < SlotCount; ++s)
    if (!bySlot[static_cast<size_t>(s)].empty()) last = s;
  // Empty slots below the last used one still get a sub-mesh, so sub-mesh number and slot stay
  // equal: body and disc faces alone give three, the glass one without indices. An empty kit gives
  // one empty sub-mesh.
  for (int s = 0; s <= last; ++s) {
    const auto& list = bySlot[static_cast<size_t>(s)];
    mesh->SubMeshes.push_back({static_cast<uint32_t>(mesh->Indices.size()), static_cast<uint32_t>(list.size())});
    mesh->Indices.insert(mesh->Indices.end(), list.begin(), list.end());
  }
  mesh->Apply();
  return mesh;
}

// Outside the range the nearest end section is returned with its own Z. Between Z 0 with
// half-width 1 and Z 4 with half-width 3, z = 1 gives t = 0.25 and half-width 1.5.
LoftSection SectionAt(std::span<const LoftSection> sections, float z) {
  if (sections.empty()) return {};
  if (z <= sections.front().Z) return sections.front();
  for (size_t i = 0; i + 1 < sections.size(); ++i) {
    const LoftSection& a = sections[i];
    const LoftSection& b = sections[i + 1];
    if (z > b.Z) continue;
    const float t = b.Z > a.Z ? (z - a.Z) / (b.Z - a.Z) : 0.0f;
    auto mix = [t](float x, float y) { return x + (y - x) * t; };
    return {.Z = z,
            .HalfWidth = mix(a.HalfWidth, b.HalfWidth),
            .HalfHeight = mix(a.HalfHeight, b.HalfHeight),
            .CentreY = mix(a.CentreY, b.CentreY),
            .Squareness = mix(a.Squareness, b.Squareness),
            .FlatBottom = mix(a.FlatBottom, b.FlatBottom)};
  }
  return sections.back();
}

Vector3 SectionPoint(const LoftSection& s, float around) {
  const float angle = around * kTwoPi;
  // Squareness 2 gives exponent 1, a plain ellipse; 4 gives 0.5, so at 45 degrees 0.707 becomes
  // 0.841 and the corner fills out. The floor avoids dividing by zero and caps the exponent at 4.
  const float e = 2.0f / std::max(s.Squareness, 0.5f);
  // pow of a negative base with a fractional exponent is NaN, so the magnitude is raised and the
  // sign put back.
  auto shaped = [e](float v) { return std::copysign(std::pow(std::fabs(v), e), v); };
  const float y = s.CentreY + s.HalfHeight * shaped(std::cos(angle));
  // Points below the cut are lifted to it with x unchanged: half-height 1 and FlatBottom 0.6 put
  // the floor 0.6 under CentreY.
  return {s.HalfWidth * shaped(std::sin(angle)), std::max(y, s.CentreY - s.HalfHeight * s.FlatBottom), s.Z};
}

namespace {
// The sections every row of a loft is cut from: the def's own within its range, the extra rows,
// and enough between them that no gap is longer than the spacing.
std::vector<LoftSection> LoftRows(const LoftDef& d) {
  // Reads front and back, so the section list must not be empty; Loft checks that first.
  const float from = std::max(d.FromZ, d.Sections.front().Z), to = std::min(d.ToZ, d.Sections.back().Z);
  std::vector<float> stops = {from, to};
  for (const LoftSection& s : d.Sections)
    if (s.Z > from && s.Z < to) stops.push_back(s.Z);
  for (float z : d.ExtraRows)
    if (z > from && z < to) stops.push_back(z);
  std::sort(stops.begin(), stops.end());
  stops.erase(std::unique(stops.begin(), stops.end(), [](float a, float b) { return b - a < 1e-4f; }), stops.end());
  std::vector<LoftSection> rows;
  for (size_t i = 0; i < stops.size(); ++i) {
    if (i > 0) {
      // A gap of 2.5 at spacing 1 gives fill = 3, hence two rows between, 0.83 apart.
      const int fill = static_cast<int>(std::ceil((stops[i] - stops[i - 1]) / std::max(d.RowSpacing, 1e-3f)));
      for (int k = 1; k < fill; ++k)
        rows.push_back(SectionAt(d.Sections, stops[i - 1] + (stops[i] - stops[i - 1]) * static_cast<float>(k) / fill));
    }
    // A step: both sections at this Z, in order.
    bool step = false;
    // SectionAt would yield only the first of the pair, and the jump would smear into a slope up
    // to the next row.
    for (size_t s = 0; s + 1 < d.Sections.size(); ++s)
      if (std::fabs(d.Sections[s].Z - stops[i]) < 1e-4f && std::fabs(d.Sections[s + 1].Z - stops[i]) < 1e-4f) {
        rows.push_back(d.Sections[s]);
        rows.push_back(d.Sections[s + 1]);
        step = true;
      }
    if (!step) rows.push_back(SectionAt(d.Sections, stops[i]));
  }
  return rows;
}
}  // namespace

void Loft(MeshKit& kit, const LoftDef& def, const Painter& paint) {
  if (def.Sections.size() < 2) return;
  const std::vector<LoftSection> rows = LoftRows(def);
  const int around = std::max(def.Around, 3);
  kit.Surface(
      static_cast<int>(rows.size()), around,
      [&](int r, int c) {
        const Vector3 p = SectionPoint(rows[static_cast<size_t>(r)], static_cast<float>(c) / around);
        return MeshKit::GridPoint{p, p};
      },
      paint);
}

// The NACA four-digit thickness curve, with coefficients that sum to zero at u = 1 so the trailing
// edge closes. t = 0.12 at u = 0.3 gives about 0.06 either side, so t is the full thickness. The
// clamp keeps sqrt off negative numbers.
float AirfoilHalfThickness(float u, float t) {
  u = std::clamp(u, 0.0f, 1.0f);
  return 5 * t *
         (0.2969f * std::sqrt(u) - 0.1260f * u - 0.3516f * u * u + 0.2843f * u * u * u - 0.1036f * u * u * u * u);
}

namespace {
// The main surface: root and tip sections of the airfoil, cosine-spaced so the nose is round.
void WingSurface(MeshKit& kit, const WingDef& d, const Painter& paint) {
  const int n = std::max(d.ChordPoints, 3);
  const float sweep = std::tan(d.SweepDeg * Mathf::Deg2Rad), dihedral = std::tan(d.DihedralDeg * Mathf::Deg2Rad);
  // Upper surface from the trailing edge to the leading edge, then the lower one back: the
  // trailing edge twice, so each surface keeps its own normal there and the edge stays sharp.
  kit.Surface(
      2, 2 * n + 1,
      [&](int r, int k) {
        const float s = static_cast<float>(r);  // 0 root, 1 tip
        // With n = 9, k runs 0..18 and j goes from 9 down to 0 and back to 9, so both end columns
        // lie on the trailing edge and the wrapping strip between them has next to no area.
        const int j = k <= n ? n - k : k - n;
        const float side = k <= n ? 1.0f : -1.0f;
        const float u = 0.5f * (1 - std::cos(Mathf::Pi * static_cast<float>(j) / static_cast<float>(n)));
        const float chord = d.RootChord + (d.TipChord - d.RootChord) * s;
        const float span = d.Span * s;
        // +z is forward: root chord 2, span 5 and 45 degrees of sweep put the tip's leading edge
        // at 1 - 5 = -4.
        const float le = d.RootChord * 0.5f - span * sweep;
        const float thick = side * AirfoilHalfThickness(u, d.Thickness) * chord;
        const Vector3 local = d.Vertical ? Vector3(thick, span, le - u * chord)
                                         : Vector3(d.Side * span, span * dihedral + thick, le - u * chord);
        return MeshKit::GridPoint{d.Root + local, {s, side, u}};
      },
      paint);
}
}  // namespace

void Wing(MeshKit& kit, const WingDef& d, const Painter& paint) {
  WingSurface(kit, d, paint);
  if (d.WingletHeight <= 0 || d.Vertical) return;
  const float sweep = std::tan(d.SweepDeg * Mathf::Deg2Rad), dihedral = std::tan(d.DihedralDeg * Mathf::Deg2Rad);
  const float tipLe = d.RootChord * 0.5f - d.Span * sweep;
  // Its root sits a little inside the tip so the two pieces overlap rather than touch.
  const float inset = AirfoilHalfThickness(0.3f, d.Thickness) * d.TipChord * 0.5f;
  // WingDef centres the root chord on Root, so taking half the tip chord off tipLe lines the
  // winglet's leading edge up with the wing tip's.
  const WingDef winglet{
      .Root = d.Root + Vector3(d.Side * (d.Span - inset), d.Span * dihedral - inset, tipLe - d.TipChord * 0.5f),
      .Span = d.WingletHeight,
      .RootChord = d.TipChord,
      .TipChord = d.TipChord * 0.45f,
      .SweepDeg = 40,
      .Thickness = d.Thickness,
      .Vertical = true,
      .ChordPoints = d.ChordPoints};
  WingSurface(kit, winglet, [&paint](const Vector3& at, float around) { return paint({1, at.y, at.z}, around); });
}

void Lathe(MeshKit& kit, std::span<const Vector2> profile, int segments, const Painter& paint) {
  if (profile.size() < 2) return;
  segments = std::max(segments, 3);
  kit.Surface(
      static_cast<int>(profile.size()), segments,
      [&](int r, int c) {
        const Vector2 p = profile[static_cast<size_t>(r)];
        const float a = kTwoPi * static_cast<float>(c) / static_cast<float>(segments);
        return MeshKit::GridPoint{{p.y * std::sin(a), p.y * std::cos(a), p.x}, {0, p.y, p.x}};
      },
      paint);
}

void Spinner(MeshKit& kit, const PropellerDef& d, const Color& c) {
  // Stepping out from radius 0 at one z builds the flat back without a cap; from -0.4 to 0.6 the
  // whole is SpinnerLength long.
  const Vector2 cone[] = {{-d.SpinnerLength * 0.4f, 0},
                          {-d.SpinnerLength * 0.4f, d.SpinnerRadius},
                          {d.SpinnerLength * 0.15f, d.SpinnerRadius * 0.9f},
                          {d.SpinnerLength * 0.45f, d.SpinnerRadius * 0.55f},
                          {d.SpinnerLength * 0.6f, 0}};
  Lathe(kit, cone, 12, Plain(c));
}

void PropellerBlades(MeshKit& kit, const PropellerDef& d, const Color& blade) {
  const Matrix4x4 placed = kit.Placement();
  const int blades = std::max(d.Blades, 1);
  for (int b = 0; b < blades; ++b) {
    // Each blade stands along +y, turned about its own length by the pitch.
    const Quaternion turn = Quaternion::Euler(0, 0, -360.0f * static_cast<float>(b) / static_cast<float>(blades));
    // Pitch acts first, about the blade's own y, then the turn swings it round z: three blades
    // stand at 0, -120 and -240 degrees. Starting from placed keeps the turns from accumulating.
    kit.SetPlacement(placed * Matrix4x4::Rotate(turn * Quaternion::Euler(0, d.PitchDeg, 0)));
    // The root is sunk into the spinner: Radius 1 and SpinnerRadius 0.15 give a root at 0.09 and a
    // span of 0.91, so the tip lands on Radius.
    Wing(kit,
         {.Root = {0, d.SpinnerRadius * 0.6f, 0},
          .Span = d.Radius - d.SpinnerRadius * 0.6f,
          .RootChord = d.BladeChord,
          .TipChord = d.BladeChord * 0.55f,
          .Thickness = 0.14f,
          .Vertical = true,
          .ChordPoints = 4},
         Plain(blade));
  }
  kit.SetPlacement(placed);
}

void PropellerDisc(MeshKit& kit, const PropellerDef& d, const Color& tint) {
  // A thin lens: seen from either side it faces the viewer.
  const Vector2 lens[] = {{-0.01f * d.Radius, 0}, {0, d.Radius}, {0.01f * d.Radius, 0}};
  Lathe(kit, lens, 20, Plain(tint, MeshKit::Disc));
}

void Wheel(MeshKit& kit, float radius, float width, const Color& tyre, const Color& hub) {
  const Matrix4x4 placed = kit.Placement();
  kit.SetPlacement(placed * Matrix4x4::Rotate(Quaternion::Euler(0, 90, 0)));  // the axle along x
  const float w = width * 0.5f, r = radius;
  const Vector2 profile[] = {
      {-w * 0.8f, 0}, {-w * 0.8f, r * 0.55f}, {-w, r * 0.62f}, {-w * 0.95f, r * 0.88f}, {-w * 0.6f, r},
      {w * 0.6f, r},  {w * 0.95f, r * 0.88f}, {w, r * 0.62f},  {w * 0.8f, r * 0.55f},   {w * 0.8f, 0}};
  // at.y is a strip's mean radius: the outermost two strips on each side average 0.275 r and 0.585
  // r and become hub, the next averages 0.75 r and becomes tyre.
  Lathe(kit, profile, 14, [=](const Vector3& at, float) { return Paint{.Tint = at.y < r * 0.6f ? hub : tyre}; });
  kit.SetPlacement(placed);
}

}  // namespace tv
