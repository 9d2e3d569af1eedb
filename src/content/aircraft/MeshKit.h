#pragma once
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "platform/core/Color.h"
#include "platform/core/Matrix4x4.h"
#include "platform/core/Vector3.h"
#include "platform/render/Mesh.h"

namespace tv {

// What one face is drawn with: its colour and its material slot (see MeshKit::Slot).
struct Paint {
  Color Tint = Color::White();
  int Slot = 0;
};
// Paints a face from where it sits on its piece (the mean of its points' paint coordinates,
// which each piece defines) and how far round the piece it is (0..1).
using Painter = std::function<Paint(const Vector3& at, float around)>;
Painter Plain(const Color& c, int slot = 0);

// Builds one part's mesh from closed pieces: every piece is a grid of points, rows along it and
// columns around it (the columns wrap). A row whose points all meet closes that end in a point;
// any other end gets a flat cap. Normals are smooth within a piece, sharp where a row repeats
// (a crease) and at caps; colours split vertices where neighbouring faces differ, so livery
// edges stay sharp. Every piece winds its faces outwards.
class MeshKit {
 public:
  enum Slot { Body = 0, Glass = 1, Disc = 2, SlotCount = 3 };

  // Pieces added after this are moved by `m` (a mirror keeps the outside out).
  void SetPlacement(const Matrix4x4& m) { placement_ = m; }
  const Matrix4x4& Placement() const { return placement_; }

  // A grid point: where it is (before placement) and the coordinates its painter sees.
  struct GridPoint {
    Vector3 Position;
    Vector3 PaintAt;
  };
  // rows x cols points; open ends get flat caps.
  void Surface(int rows, int cols, const std::function<GridPoint(int row, int col)>& at, const Painter& paint);

  size_t TriangleCount() const { return triangles_.size(); }
  bool Empty() const { return triangles_.empty(); }
  // The mesh with one sub-mesh per slot up to the last one used (empty ones have no indices).
  std::shared_ptr<Mesh> Build() const;

 private:
  struct Triangle {
    uint32_t V[3];
    Paint Look;
  };
  void AddGrid(const std::vector<GridPoint>& grid, int rows, int cols, const Painter& paint);

  Matrix4x4 placement_ = Matrix4x4::Identity();
  std::vector<Vector3> positions_, normals_;
  std::vector<Triangle> triangles_;
};

// One cross-section of a lofted body: a superellipse (2 round, larger boxier) of half-width and
// half-height about (0, CentreY) at Z, optionally cut flat below: FlatBottom is the fraction of
// the half-height the underside may reach (1: not cut).
struct LoftSection {
  float Z = 0;
  float HalfWidth = 0;
  float HalfHeight = 0;
  float CentreY = 0;
  float Squareness = 2;
  float FlatBottom = 1;
};

struct LoftDef {
  std::span<const LoftSection> Sections = {};  // by Z, ascending; two at one Z make a step
  float FromZ = -1e9f, ToZ = 1e9f;             // the part of the body to build
  int Around = 24;                             // points round each section
  float RowSpacing = 1;                        // longest gap between rows
  std::span<const float> ExtraRows = {};       // Zs that must be rows (window edges)
};
// The section at z, blended linearly between its neighbours (the first of a step's pair).
LoftSection SectionAt(std::span<const LoftSection> sections, float z);
// A point of a section at `around` (0 top, 0.25 right, 0.5 bottom, 0.75 left).
Vector3 SectionPoint(const LoftSection& s, float around);
// Its painter sees the face's position.
void Loft(MeshKit& kit, const LoftDef& def, const Painter& paint);

// A wing or tail surface with a symmetric section about 12 % thick: rounded leading edge,
// sharp trailing edge. Built along +x from its root (or -x with Side -1; +y when Vertical),
// the root chord centred on Root; sweep moves the leading edge back towards the tip, dihedral
// lifts the tip. A winglet turns up from the tip.
struct WingDef {
  Vector3 Root = {};
  float Span = 1;
  float RootChord = 1;
  float TipChord = 1;
  float SweepDeg = 0;
  float DihedralDeg = 0;
  float Thickness = 0.12f;
  int Side = 1;
  bool Vertical = false;
  float WingletHeight = 0;
  int ChordPoints = 9;  // per surface, leading to trailing edge
};
// Half-thickness of the section at chordwise position u (0 leading edge, 1 trailing edge) as a
// fraction of the chord, for thickness t.
float AirfoilHalfThickness(float u, float t);
// Its painter sees (span fraction, +1 upper / -1 lower surface, chord fraction from the leading
// edge); a winglet paints as span fraction 1.
void Wing(MeshKit& kit, const WingDef& def, const Painter& paint);

// A body of revolution about the z axis of the placement: Profile holds (z, radius) from back
// to front; a radius of 0 closes that end in a point, a repeated point makes a crease. Its
// painter sees (0, radius, z).
void Lathe(MeshKit& kit, std::span<const Vector2> profile, int segments, const Painter& paint);

// A propeller about the z axis: its spinner, the blades from the spinner out to Radius, pitched,
// and the translucent disc they make when turning fast.
struct PropellerDef {
  float Radius = 1;
  int Blades = 2;
  float BladeChord = 0.2f;
  float PitchDeg = 20;
  float SpinnerRadius = 0.15f;
  float SpinnerLength = 0.3f;
};
void Spinner(MeshKit& kit, const PropellerDef& def, const Color& c);
void PropellerBlades(MeshKit& kit, const PropellerDef& def, const Color& blade);
void PropellerDisc(MeshKit& kit, const PropellerDef& def, const Color& tint);

// A wheel on the x axis: tyre and hub.
void Wheel(MeshKit& kit, float radius, float width, const Color& tyre, const Color& hub);

}  // namespace tv
