/*
 * Checks the mesh building kit by geometry instead of by stored meshes. Each piece is added to a
 * MeshKit, built into a Mesh, and then tested for a closed surface, outward faces and unit normals
 * that agree with the faces. Further tests pin the numbers behind the shapes: airfoil thickness,
 * wing outline, loft sections and the split of a mesh by paint. The two helpers build on each
 * other, since an enclosed volume means something only once the surface is known to be closed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <tuple>

#include "content/aircraft/MeshKit.h"

using namespace tv;

namespace {
// Every edge of a closed, consistently wound surface is crossed once each way; positions are
// welded so caps, seams and colour splits count as one surface.
std::string ClosedAndWound(const Mesh& m) {
  // Points are welded on a grid of 0.0001: 0.4 and 0.40001 both round to 4000 and get one id. A
  // new point's id is the number of points known before it.
  std::map<std::tuple<long, long, long>, int> ids;
  auto id = [&](const Vector3& p) {
    const auto key = std::make_tuple(std::lround(p.x * 1e4f), std::lround(p.y * 1e4f), std::lround(p.z * 1e4f));
    return ids.emplace(key, static_cast<int>(ids.size())).first->second;
  };
  std::map<std::pair<int, int>, int> edges;
  for (size_t i = 0; i + 2 < m.Indices.size(); i += 3) {
    const int v[3] = {id(m.Vertices[m.Indices[i]]), id(m.Vertices[m.Indices[i + 1]]), id(m.Vertices[m.Indices[i + 2]])};
    // Edges are counted with their direction. In a sound surface two neighbouring triangles run
    // along their shared edge in opposite directions, so (a, b) and (b, a) each occur once.
    for (int k = 0; k < 3; ++k) ++edges[{v[k], v[(k + 1) % 3]}];
  }
  for (const auto& [e, n] : edges) {
    // Triangles at a pointed end can have two corners welded into one point. Such an edge has no
    // length and no neighbour to match.
    if (e.first == e.second) continue;
    const auto back = edges.find({e.second, e.first});
    if (n != 1) return "an edge is crossed the same way " + std::to_string(n) + " times";
    if (back == edges.end() || back->second != 1) return "an open edge";
  }
  return "";
}

// Six times the enclosed volume: positive when the faces point out.
float SignedVolume(const Mesh& m) {
  float v = 0;
  for (size_t i = 0; i + 2 < m.Indices.size(); i += 3) {
    const Vector3 &a = m.Vertices[m.Indices[i]], &b = m.Vertices[m.Indices[i + 1]], &c = m.Vertices[m.Indices[i + 2]];
    // Each term belongs to the tetrahedron between the triangle and the origin. On a closed
    // surface the parts outside the body cancel, so the sum does not depend on where the origin
    // lies.
    v += Vector3::Dot(a, Vector3::Cross(b, c));
  }
  return v;
}

// Sections run from low to high Z. The ends have no size and close to a point; the two at Z = 1
// make the outline jump from half width 0.6 to 0.5 at one place.
const LoftSection kBody[] = {
    {.Z = -4, .HalfWidth = 0, .HalfHeight = 0, .CentreY = 0.4f},
    {.Z = -2, .HalfWidth = 0.4f, .HalfHeight = 0.45f, .CentreY = 0.2f},
    {.Z = 1, .HalfWidth = 0.6f, .HalfHeight = 0.7f, .Squareness = 2.6f, .FlatBottom = 0.8f},
    {.Z = 1, .HalfWidth = 0.5f, .HalfHeight = 0.5f, .CentreY = 0.15f},  // a step
    {.Z = 3, .HalfWidth = 0, .HalfHeight = 0},
};
}  // namespace

TEST(MeshKit, EveryPieceIsClosedWoundOutwardsWithUnitNormals) {
  struct Case {
    const char* Name;
    std::function<void(MeshKit&)> Add;
  } cases[] = {
      {"loft with pointed ends and a step",
       [](MeshKit& k) { Loft(k, {.Sections = kBody, .RowSpacing = 0.5f}, Plain(Color::White())); }},
      {"loft cut at both ends (capped)",
       [](MeshKit& k) { Loft(k, {.Sections = kBody, .FromZ = -1, .ToZ = 0.5f}, Plain(Color::White())); }},
      {"swept tapered wing with dihedral and winglet",
       [](MeshKit& k) {
         Wing(k, {.Span = 5, .RootChord = 2, .TipChord = 0.7f, .SweepDeg = 30, .DihedralDeg = 6, .WingletHeight = 0.8f},
              Plain(Color::White()));
       }},
      {"left wing (mirrored)", [](MeshKit& k) { Wing(k, {.Span = 3, .Side = -1}, Plain(Color::White())); }},
      {"fin",
       [](MeshKit& k) {
         Wing(k, {.Span = 2, .TipChord = 0.5f, .SweepDeg = 40, .Vertical = true}, Plain(Color::White()));
       }},
      {"wheel", [](MeshKit& k) { Wheel(k, 0.4f, 0.3f, Color::Black(), Color::White()); }},
      {"spinner and blades",
       [](MeshKit& k) {
         Spinner(k, {}, Color::White());
         PropellerBlades(k, {.Radius = 1.2f, .Blades = 3}, Color::Black());
       }},
      {"disc", [](MeshKit& k) { PropellerDisc(k, {.Radius = 1.2f}, Color::Black()); }},
      {"placed and mirrored",
       [](MeshKit& k) {
         // The scale of -1 in x mirrors the piece, which turns the winding of its triangles round.
         // The kit has to turn it back, or the signed volume below comes out negative.
         k.SetPlacement(Matrix4x4::TRS({1, 2, 3}, Quaternion::Euler(10, 20, 30), {-1, 1, 1}));
         Lathe(k, std::vector<Vector2>{{0, 0}, {0, 1}, {2, 1}, {2, 0}}, 10, Plain(Color::White()));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    MeshKit kit;
    c.Add(kit);
    // This has to come first: a mesh without triangles has no edges, so ClosedAndWound would find
    // nothing wrong with it.
    ASSERT_FALSE(kit.Empty());
    const auto mesh = kit.Build();
    EXPECT_EQ(ClosedAndWound(*mesh), "");
    EXPECT_GT(SignedVolume(*mesh), 0) << "faces point inwards";
    ASSERT_EQ(mesh->Normals.size(), mesh->Vertices.size());
    for (const Vector3& n : mesh->Normals) ASSERT_NEAR(n.Magnitude(), 1, 1e-3f) << "NaN or unnormalised";
    // Smooth normals agree with the faces they sit on (a thin blade's coarse edge folds most).
    for (size_t i = 0; i + 2 < mesh->Indices.size(); i += 3) {
      const Vector3 &a = mesh->Vertices[mesh->Indices[i]], &b = mesh->Vertices[mesh->Indices[i + 1]],
                    &d = mesh->Vertices[mesh->Indices[i + 2]];
      // The bound of -0.5 allows up to 120 degrees between a corner's smooth normal and the face;
      // a normal that is simply reversed gives about -1 and fails.
      const Vector3 face = Vector3::Cross(b - a, d - a).Normalized();
      for (size_t k = 0; k < 3; ++k)
        ASSERT_GT(Vector3::Dot(face, mesh->Normals[mesh->Indices[i + k]]), -0.5f) << "at triangle " << i / 3;
    }
  }
}

TEST(MeshKit, TheAirfoilIsRoundInFrontSharpBehindAndAsThickAsAsked) {
  float thickest = 0, at = 0;
  for (int i = 0; i <= 100; ++i) {
    // The function gives half the thickness as a share of the chord, so the 0.12 asked for shows
    // up as a peak of 0.06, about 30 % behind the leading edge.
    const float u = static_cast<float>(i) / 100, t = AirfoilHalfThickness(u, 0.12f);
    if (t > thickest) thickest = t, at = u;
  }
  EXPECT_NEAR(thickest * 2, 0.12f, 0.002f);
  EXPECT_NEAR(at, 0.3f, 0.03f);
  EXPECT_GT(AirfoilHalfThickness(0.01f, 0.12f), 0.015f) << "a rounded leading edge rises steeply";
  EXPECT_NEAR(AirfoilHalfThickness(1, 0.12f), 0, 1e-3f) << "the trailing edge closes";
  EXPECT_NEAR(AirfoilHalfThickness(0.3f, 0.06f) * 2, 0.06f, 0.002f);
}

// The root chord of 2 spans z -1 to 1, with the front at +1. A sweep of 45 degrees over a span of
// 4 moves the tip's front to 1 - 4 = -3, and the tip chord of 1 ends at -4. A dihedral of 10
// degrees lifts the tip by 4 x tan 10 = 0.705, to which half the tip's thickness, 0.06, is added.
// A vertical wing has its span along y and its thickness along x.
TEST(MeshKit, WingsTaperSweepAndLiftTheirTipsAsDefined) {
  struct Case {
    WingDef Def;
    Vector3 Min, Max;  // of the mesh's bounds
  } cases[] = {
      {{.Span = 4, .RootChord = 2, .TipChord = 2}, {0, -0.12f, -1}, {4, 0.12f, 1}},
      {{.Span = 4, .RootChord = 2, .TipChord = 1, .SweepDeg = 45}, {0, -0.12f, -4}, {4, 0.12f, 1}},
      {{.Span = 4, .RootChord = 2, .TipChord = 1, .DihedralDeg = 10, .Side = -1},
       {-4, -0.12f, -1},
       {0, 0.705f + 0.06f, 1}},
      {{.Span = 3, .RootChord = 2, .TipChord = 1, .Vertical = true}, {-0.12f, 0, -1}, {0.12f, 3, 1}},
  };
  for (const Case& c : cases) {
    MeshKit kit;
    Wing(kit, c.Def, Plain(Color::White()));
    const Bounds b = kit.Build()->GetBounds();
    for (int a = 0; a < 3; ++a) {
      EXPECT_NEAR(b.Min()[a], c.Min[a], 0.02f) << "axis " << a << " sweep " << c.Def.SweepDeg;
      EXPECT_NEAR(b.Max()[a], c.Max[a], 0.02f) << "axis " << a << " sweep " << c.Def.SweepDeg;
    }
  }
}

TEST(MeshKit, LoftSectionsAreSuperellipsesCutFlatBelow) {
  // The second argument goes once round the section from 0 to 1: top, +x side, bottom, -x side.
  // With the centre at 0.5 and a half height of 1, the top is at 1.5 and the bottom at -0.5.
  const LoftSection round{.HalfWidth = 2, .HalfHeight = 1, .CentreY = 0.5f};
  EXPECT_NEAR(SectionPoint(round, 0).y, 1.5f, 1e-5f);
  EXPECT_NEAR(SectionPoint(round, 0.25f).x, 2, 1e-5f);
  EXPECT_NEAR(SectionPoint(round, 0.5f).y, -0.5f, 1e-5f);
  EXPECT_NEAR(SectionPoint(round, 0.75f).x, -2, 1e-5f);
  // At 45 degrees a circle passes through cos 45; a boxier section farther out.
  const LoftSection circle{.HalfWidth = 1, .HalfHeight = 1};
  LoftSection boxy = circle;
  boxy.Squareness = 4;
  EXPECT_NEAR(SectionPoint(circle, 0.125f).x, std::sqrt(0.5f), 1e-5f);
  // With squareness 4 the 45 degree point solves 2x^4 = 1, so x is about 0.84, against 0.71 on the
  // circle.
  EXPECT_GT(SectionPoint(boxy, 0.125f).x, 0.8f);
  LoftSection flat = circle;
  flat.FlatBottom = 0.6f;
  EXPECT_NEAR(SectionPoint(flat, 0.5f).y, -0.6f, 1e-5f);
  // Between sections the shape blends; before the first it keeps the first.
  EXPECT_NEAR(SectionAt(kBody, -3).HalfWidth, 0.2f, 1e-5f);
  // The query at -3 above lies midway between widths 0 and 0.4, hence 0.2; the one at -9 lies
  // before the first section at -4 and gets that section's 0.
  EXPECT_NEAR(SectionAt(kBody, -9).HalfWidth, 0, 1e-5f);
}

TEST(MeshKit, FacesOfDifferentPaintSplitIntoSubMeshesWithSharpColourEdges) {
  MeshKit kit;
  const Color red(1, 0, 0, 1), blue(0, 0, 1, 1);
  // The colour changes at z = 0, between the sections at -2 and 1, so the split follows the paint
  // and not a section boundary.
  Loft(kit, {.Sections = kBody, .Around = 16}, [&](const Vector3& at, float) {
    return at.z > 0 ? Paint{.Tint = blue, .Slot = MeshKit::Glass} : Paint{.Tint = red};
  });
  const auto mesh = kit.Build();
  ASSERT_EQ(mesh->SubMeshCount(), 2);
  for (int s = 0; s < 2; ++s) {
    const Mesh::SubMesh sub = mesh->GetSubMesh(s);
    EXPECT_GT(sub.IndexCount, 0u);
    for (uint32_t i = 0; i < sub.IndexCount; ++i) {
      // The plain red faces come first, as submesh 0, and the blue glass second. Blue is therefore
      // exactly 0 or 1; a value between them would mean a blended vertex.
      const Color c = mesh->Colors[mesh->Indices[sub.FirstIndex + i]];
      EXPECT_EQ(c.b, s == 1 ? 1 : 0) << "a vertex shared across the colour edge would blend it";
    }
  }
}
