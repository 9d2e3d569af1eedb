/*
 * Turns an aircraft's box and sphere colliders, together with its model data, into one drawable
 * mesh. Dress measures the fuselage first, because the later steps take their widths, axis height
 * and loft sections from it. The steps then write faces into one kit per scene node: shapes are
 * worked out in the root's space, and the kit's placement carries them into the node's space, so a
 * part that moves or breaks off takes its faces along. Combine finally joins the kits and marks
 * the vertices with their node's index, which the renderer resolves through the node list in the
 * same order.
 */
#include "content/aircraft/AircraftLook.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <vector>

#include "content/aircraft/AircraftLights.h"
#include "content/aircraft/MeshKit.h"
#include "content/aircraft/PropellerLook.h"
#include "flight/PlanePartHandler.h"
#include "flight/PropellerController.h"
#include "platform/core/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/LensFlare.h"
#include "platform/render/Material.h"
#include "platform/render/PartsRenderer.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"

namespace tv {

namespace {
using Model = AircraftModelData;

const Color kTyre(0.1f, 0.1f, 0.11f, 1);
const Color kMetal(0.62f, 0.64f, 0.67f, 1);
const Color kDarkMetal(0.25f, 0.26f, 0.28f, 1);
const Color kGlassTint(0.16f, 0.22f, 0.3f, 1);
const Color kDiscTint(0.2f, 0.2f, 0.22f, 0.35f);

Color Shade(const Color& c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

// A box collider's centre and size in the root's space.
struct Box {
  Vector3 Centre, Size;
  Vector3 Min() const { return Centre - Size * 0.5f; }
  Vector3 Max() const { return Centre + Size * 0.5f; }
};

// Collects each node's pieces in the root's space, each node's kit placing them in its own.
struct Dresser {
  GameObject& root;
  const Model& m;
  PartStorage& s;
  // Taken once when dressing starts, so the root has to stay where it is until the kits are
  // finished.
  Matrix4x4 rootToWorld;
  // Runs parallel to kits: entry i here owns kit i, and i is the number Combine writes into the
  // vertices. Adding to one without the other would tie faces to the wrong node.
  std::vector<GameObject*> nodes = {};
  std::deque<MeshKit> kits = {};  // references stay valid as nodes are added
  // The fuselage: nose and tail along z, the middle section's width and axis height.
  float zNose = 0, zTail = 0, length = 1, width = 1, axisY = 0;
  // Filled by MeasureFuselage; both the loft and the lamp positions read it.
  std::vector<LoftSection> sections = {};

  // Finds the node's kit or starts one on first use. The starting placement takes a point from the
  // root's space to the world and from there into the node's space. Later calls for the same node
  // return the same kit, so whoever shifts its placement has to put it back if more pieces in root
  // space are to follow.
  MeshKit& KitFor(GameObject* node) {
    for (size_t i = 0; i < nodes.size(); ++i)
      if (nodes[i] == node) return kits[i];
    nodes.push_back(node);
    kits.emplace_back();
    kits.back().SetPlacement(node->GetTransform().WorldToLocalMatrix() * rootToWorld);
    return kits.back();
  }
  // With no local point given, this yields the node's own pivot.
  Vector3 InRoot(GameObject* o, const Vector3& local = {}) const {
    return rootToWorld.Inverse().MultiplyPoint3x4(o->GetTransform().TransformPoint(local));
  }
  // Returns false for a null node or one without a box collider and leaves out as it was, so
  // callers can pass an empty part slot directly.
  bool BoxOf(GameObject* o, Box& out) const {
    const BoxCollider* c = o ? o->GetComponent<BoxCollider>() : nullptr;
    if (!c) return false;
    // The centre goes through the node's transform but the size is copied as it is, so the box is
    // right for nodes that are aligned with the root and unscaled.
    out = {InRoot(o, c->Center()), c->Size()};
    return true;
  }
};

// A thin round rod from a to b (struts, gear legs), in the kit's current placement.
void Rod(MeshKit& kit, const Vector3& a, const Vector3& b, float radius, const Color& c) {
  const Vector3 d = b - a;
  // Points closer than 0.1 mm give no usable direction to turn the rod towards.
  if (d.SqrMagnitude() < 1e-8f) return;
  const Matrix4x4 placed = kit.Placement();
  // The lathe turns its profile about z, so the rod is built from the origin along z, then rotated
  // onto the line from a to b and moved to a.
  kit.SetPlacement(placed * Matrix4x4::TRS(a, Quaternion::FromToRotation(Vector3::Forward(), d), Vector3::One()));
  const float l = d.Magnitude();
  // Points are distance along the rod, then radius. Starting and ending at radius 0 closes both
  // ends with flat caps.
  const Vector2 profile[] = {{0, 0}, {0, radius}, {0, radius}, {l, radius}, {l, radius}, {l, 0}};
  Lathe(kit, profile, 8, Plain(c));
  // The kit is shared with the node's other pieces, so the caller's placement has to come back.
  kit.SetPlacement(placed);
}

// ---- fuselage -------------------------------------------------------------------------------

bool MeasureFuselage(Dresser& d) {
  // All three body sections are needed. Without them Dress gives up before any kit, node or
  // component has been made.
  Box front, middle, rear;
  if (!d.BoxOf(d.s.BodyFront.Part.Get(), front) || !d.BoxOf(d.s.BodyMiddle.Part.Get(), middle) ||
      !d.BoxOf(d.s.BodyRear.Part.Get(), rear)) {
    Log::Error("AircraftLook: " + d.root.Name() + " has no boxed fuselage sections to model");
    return false;
  }
  // The nose points along +z, so the front box's far face and the rear box's near face bound the
  // fuselage.
  d.zNose = front.Max().z;
  d.zTail = rear.Min().z;
  d.length = d.zNose - d.zTail;
  d.width = middle.Size.x;
  d.axisY = middle.Centre.y;
  // At runs from 0 at the nose to 1 at the tail, and the other measures are in fuselage widths,
  // height included. With the nose at z 5, a length of 10 and a width of 2, an entry with At 0.2
  // and Height 0.9 lands at z 3 with a half height of 0.9. The model has to list its sections from
  // nose to tail for z to ascend.
  for (auto it = d.m.Fuselage.rbegin(); it != d.m.Fuselage.rend(); ++it)  // tail first: z ascending
    d.sections.push_back({.Z = d.zNose - it->At * d.length,
                          .HalfWidth = it->Width * d.width * 0.5f,
                          .HalfHeight = it->Height * d.width * 0.5f,
                          .CentreY = d.axisY + it->Centre * d.width,
                          .Squareness = it->Square,
                          .FlatBottom = it->Flat});
  return true;
}

// Returns a function that picks a face's paint from its position and its fraction r around the
// hull. The first test that matches wins, so glass beats the cheat line and the cheat line beats
// the belly. The function keeps references to the dresser and its model and must not outlive them.
Painter FuselagePainter(const Dresser& d, int around) {
  const Model& m = d.m;
  // Half of one face's share of the circumference: about 0.021 for 24 faces. The number passed in
  // has to equal the loft's Around, or windows stop matching the faces.
  const float face = 0.5f / static_cast<float>(around);
  return [&d, &m, face](const Vector3& at, float r) {
    const float u = (d.zNose - at.z) / d.length;
    const float side = std::min(r, 1 - r);  // 0 top .. 0.5 belly, either side
    const Model::WindscreenData& ws = m.Windscreen;
    if (u >= ws.From && u <= ws.To && side >= ws.Top && side <= ws.Bottom)
      return Paint{.Tint = kGlassTint, .Slot = MeshKit::Glass};
    const Model::WindowData& w = m.Windows;
    // Glass fills the first 55 per cent of each pitch. With From 0.2 and Pitch 0.05, u 0.31 is 2.2
    // pitches along and gets glass, while u 0.28 is 1.6 along and stays skin. Further rows sit one
    // and a half faces higher apiece and stop at UpperTo. A To that isn't beyond From means no
    // windows.
    if (w.To > w.From && u >= w.From && u <= w.To && std::fmod((u - w.From) / w.Pitch, 1.0f) < 0.55f)
      for (int row = 0; row < w.Rows && (row == 0 || u <= w.UpperTo); ++row)
        if (std::fabs(side - (w.Around - 3 * face * static_cast<float>(row))) < face)
          return Paint{.Tint = kGlassTint, .Slot = MeshKit::Glass};
    const Model::LiveryData& l = m.Livery;
    if (std::fabs(side - l.CheatLineAround) < l.CheatLineWidth) return Paint{.Tint = l.CheatLine};
    // The door is a darker patch along the belly's centre line over the last 28 per cent of the
    // length.
    if (m.TailDoor && u > 0.72f && side > 0.42f) return Paint{.Tint = Shade(l.Second, 0.7f)};
    if (side >= l.BellyFrom) return Paint{.Tint = l.Second};
    return Paint{.Tint = l.Base};
  };
}

// The window edges, so each window is a face of its own.
std::vector<float> WindowRows(const Dresser& d) {
  // These positions become extra loft rows, so glass starts and ends on a face edge instead of
  // partway through a face.
  std::vector<float> z = {d.zNose - d.m.Windscreen.From * d.length, d.zNose - d.m.Windscreen.To * d.length};
  const Model::WindowData& w = d.m.Windows;
  if (w.To > w.From)
    for (float u = w.From; u <= w.To; u += w.Pitch) {
      // The 0.55 has to match the window share in FuselagePainter. Pitch must be above zero, since
      // u advances by it until it passes To.
      z.push_back(d.zNose - u * d.length);
      z.push_back(d.zNose - (u + w.Pitch * 0.55f) * d.length);
    }
  return z;
}

// Cuts one continuous loft into three pieces at the box faces, so the hull looks whole while its
// sections can still part from each other.
void DressFuselage(Dresser& d) {
  const int around = 24;
  const std::vector<float> rows = WindowRows(d);
  const Painter paint = FuselagePainter(d, around);
  for (PartData* part : {&d.s.BodyRear, &d.s.BodyMiddle, &d.s.BodyFront}) {
    Box b;
    if (!d.BoxOf(part->Part.Get(), b)) continue;
    const bool nose = part == &d.s.BodyFront, tail = part == &d.s.BodyRear;
    // The nose and tail pieces are left open outwards with limits of 1e9, so model sections
    // reaching past the end boxes are still drawn. Rows are a fortieth of the length apart but at
    // least 0.1: a 10 long hull gets 0.25.
    Loft(d.KitFor(part->Part.Get()),
         {.Sections = d.sections,
          .FromZ = tail ? -1e9f : b.Min().z,
          .ToZ = nose ? 1e9f : b.Max().z,
          .Around = around,
          .RowSpacing = std::max(d.length / 40, 0.1f),
          .ExtraRows = rows},
         paint);
  }
}

// ---- wings and tail --------------------------------------------------------------------------

// The largest sweep up to `wanted` whose surface, root leading edge to tip trailing edge, stays
// within the chord grown by the margin on both sides.
float SweepThatFits(float wanted, float span, float chord, float tip, float margin) {
  // No span means nothing to divide by, so the wish is returned unchanged.
  if (span <= 0) return wanted;
  // With chord 2, tip 1, margin 0.5 and span 2 the tip may move back by 2, which is 45 degrees, so
  // a wish for 60 becomes 45. A tip too wide to fit gives 0. The limit holds for forward sweep as
  // well.
  const float most = std::atan(std::max(chord - tip + 2 * margin, 0.0f) / span) * Mathf::Rad2Deg;
  return std::clamp(wanted, -most, most);
}

// The root chord's centre that centres the whole swept surface on the box's chord.
float LeadingEdgeCentre(float boxZ, float span, float chord, float tip, float sweepDeg) {
  // Measured from the root chord's centre. With chord 2, tip 1 and the tip swept back by 2, the
  // front is at 1 and the rearmost point, the tip's trailing edge, at -2. Their middle is -0.5, so
  // the root moves 0.5 forward of the box centre.
  const float back = span * std::tan(sweepDeg * Mathf::Deg2Rad);  // root to tip leading edge
  const float front = chord * 0.5f, rear = std::min(front - chord, front - back - tip);
  return boxZ - (front + rear) * 0.5f;
}

// The wing that fills a part's box: its root a little inside the fuselage, sweep and taper
// about the box's middle chord.
WingDef WingInBox(const Dresser& d, const Box& b, int side, const Model::SurfaceData& k) {
  // The box's inner edge, as a distance from the centre line. The root moves inwards from there by
  // a quarter of the fuselage width or 0.9 of the draw margin, whichever is less, and never
  // crosses the centre line. A box 4 wide centred at x 3 on a fuselage 2 wide has its inner edge
  // at 1, so the root goes to 0.5 and the span becomes 4.5, still ending at the box's outer edge.
  const float inner = std::fabs(b.Centre.x) - b.Size.x * 0.5f;
  const float root =
      std::max(inner - std::min(d.width * 0.25f, AircraftLook::DrawMargin(b.Size, d.width) * 0.9f), 0.0f);
  const float span = std::fabs(b.Centre.x) + b.Size.x * 0.5f - root;
  const float chord = b.Size.z, tip = chord * k.TipChord;
  const float sweep = SweepThatFits(k.Sweep, span, chord, tip, AircraftLook::DrawMargin(b.Size, d.width));
  const float z = LeadingEdgeCentre(b.Centre.z, span, chord, tip, sweep);
  return {.Root = {static_cast<float>(side) * root, b.Centre.y, z},
          .Span = span,
          .RootChord = chord,
          .TipChord = tip,
          .SweepDeg = sweep,
          .DihedralDeg = k.Dihedral,
          .Thickness = k.Thickness,
          .Side = side};
}

// Where the trailing edge is at a span fraction.
Vector3 TrailingEdge(const WingDef& w, float at) {
  const float span = w.Span * at;
  // The chord shrinks evenly from root to tip, and the leading edge falls back with the sweep; the
  // trailing edge is one chord behind it.
  const float chord = w.RootChord + (w.TipChord - w.RootChord) * at;
  const float le = w.RootChord * 0.5f - span * std::tan(w.SweepDeg * Mathf::Deg2Rad);
  return w.Root +
         Vector3(static_cast<float>(w.Side) * span, span * std::tan(w.DihedralDeg * Mathf::Deg2Rad), le - chord);
}

// A control surface along the trailing edge of its outer half, on its own (moving) node.
void DressFlap(Dresser& d, GameObject* flap, const WingDef& w, const Color& c) {
  if (!flap) return;
  // The flap covers the span from 45 to 92 per cent, leaving the wing tip clear.
  const Vector3 a = TrailingEdge(w, 0.45f), b = TrailingEdge(w, 0.92f);
  // This is 22 per cent of the wing's chord at 70 per cent span: for a root of 2 and a tip of 1
  // that is 1.3 times 0.22, or 0.286.
  const float chord = (w.RootChord + (w.TipChord - w.RootChord) * 0.7f) * 0.22f;
  // Sweep and dihedral come from the line between the two edge points, so the flap follows a
  // tapered or raised wing. Its centre lies 0.35 of its chord ahead of the edge, which leaves 0.15
  // showing behind the wing and the rest overlapping it.
  Wing(d.KitFor(flap),
       {.Root = {a.x, a.y, a.z + chord * 0.35f},
        .Span = std::fabs(b.x - a.x),
        .RootChord = chord,
        .TipChord = chord,
        .SweepDeg = std::atan2(a.z - b.z, std::fabs(b.x - a.x)) * Mathf::Rad2Deg,
        .DihedralDeg = std::atan2(b.y - a.y, std::fabs(b.x - a.x)) * Mathf::Rad2Deg,
        .Thickness = w.Thickness * 0.6f,
        .Side = w.Side,
        .ChordPoints = 4},
       Plain(Shade(c, 0.9f)));
}

// Both surfaces of a pair, left and right; returns them as built.
std::array<WingDef, 2> DressWingPair(Dresser& d, PartData& leftPart, PartData& rightPart, PartData& leftFlap,
                                     PartData& rightFlap, const Model::SurfaceData& k, float winglet, const Color& c) {
  // A side without a boxed part keeps its default definition here and gets no flap either.
  std::array<WingDef, 2> built{};
  for (int side : {-1, 1}) {
    GameObject* wing = (side < 0 ? leftPart : rightPart).Part.Get();
    Box b;
    if (!d.BoxOf(wing, b)) continue;
    WingDef& w = built[side < 0 ? 0 : 1];
    w = WingInBox(d, b, side, k);
    w.WingletHeight = winglet * w.TipChord;
    // The painter's coordinates are relative to the surface: x is the fraction of the span and a
    // negative y means the underside. The outer 3 per cent and the underside are slightly darker.
    Wing(d.KitFor(wing), w, [c](const Vector3& at, float) {
      return Paint{.Tint = at.x > 0.97f ? Shade(c, 0.85f) : (at.y < 0 ? Shade(c, 0.93f) : c)};
    });
    DressFlap(d, (side < 0 ? leftFlap : rightFlap).Part.Get(), w, c);
    // The tailplane is built by this same function, so comparing against the main wing's slot
    // keeps struts off it.
    if (d.m.WingStruts && &leftPart == &d.s.WingLeft) {
      // The brace hangs below the wing, on a node of its own that breaks off with it.
      GameObject* strut = d.root.GetScene().CreateObject("WingStrut", &wing->GetTransform());
      strut->SetLayer(wing->Layer());
      // The upper end sits at 60 per cent of the span, slightly below the wing's chord plane, and
      // the lower end at the side of the fuselage under its axis.
      const Vector3 onWing = w.Root + Vector3(static_cast<float>(side) * w.Span * 0.6f, -w.RootChord * 0.05f, 0);
      const Vector3 onBody(static_cast<float>(side) * d.width * 0.42f, d.axisY - d.width * 0.35f, w.Root.z);
      Rod(d.KitFor(strut), onBody, onWing, std::max(d.width * 0.025f, 0.03f), c);
    }
  }
  return built;
}

// Chooses between the tail and base colours by height (up, 0 to 1) and distance from the leading
// edge (back, 0 to 1). Plain leaves design true, so the whole fin takes the tail colour. For
// Chevron, up 0.7 with back 0.4 makes 1.1 and is painted, while up 0.3 with back 0.4 stays base.
// The livery is copied, so this painter doesn't depend on the model staying alive.
Painter FinPainter(const Model::LiveryData& l) {
  return [l](const Vector3& at, float) {
    const float up = at.x, back = at.z;
    bool design = true;
    switch (l.TailDesign) {
      case Model::TailDesigns::Plain: break;
      case Model::TailDesigns::Band: design = up > 0.35f && up < 0.75f; break;
      case Model::TailDesigns::Tip: design = up > 0.55f; break;
      case Model::TailDesigns::Split: design = back > 0.45f; break;
      case Model::TailDesigns::Chevron: design = up + back > 1.0f; break;
    }
    return Paint{.Tint = design ? l.Tail : l.Base};
  };
}

void DressFin(Dresser& d) {
  GameObject* fin = d.s.TailWingRear.Part.Get();
  Box b;
  if (!d.BoxOf(fin, b)) return;
  const Model::SurfaceData& k = d.m.Fin;
  const float chord = b.Size.z, tip = chord * k.TipChord, margin = AircraftLook::DrawMargin(b.Size, d.width);
  // The root sinks into the tail cone so no gap shows under it.
  const float sink = std::min(b.Size.y * 0.25f, margin * 0.9f);
  // The sink is added to the span, so lowering the root leaves the tip at the top of the box.
  const float span = b.Size.y + sink;
  const float sweep = SweepThatFits(k.Sweep, span, chord, tip, margin);
  Wing(d.KitFor(fin),
       {.Root = {b.Centre.x, b.Min().y - sink, LeadingEdgeCentre(b.Centre.z, span, chord, tip, sweep)},
        .Span = span,
        .RootChord = chord,
        .TipChord = tip,
        .SweepDeg = sweep,
        .Thickness = k.Thickness,
        .Vertical = true},
       FinPainter(d.m.Livery));
}

// ---- engines and propellers ------------------------------------------------------------------

void DressPropeller(Dresser& d, GameObject* prop) {
  // Aircraft with fewer than four propellers leave slots empty.
  if (!prop) return;
  // Blade chord and spinner scale with the radius, so the model data needs just one size.
  const PropellerDef def{.Radius = d.m.PropellerRadius,
                         .Blades = d.m.Blades,
                         .BladeChord = d.m.PropellerRadius * 0.16f,
                         .SpinnerRadius = d.m.PropellerRadius * 0.16f,
                         .SpinnerLength = d.m.PropellerRadius * 0.35f};
  // Built about the propeller's own hub.
  const Matrix4x4 hub = Matrix4x4::Translate(d.InRoot(prop));
  // Moves the kit's origin to the hub. The shift isn't undone, so any later piece on the same node
  // would also be measured from the hub.
  auto about = [&](GameObject* node) -> MeshKit& {
    MeshKit& kit = d.KitFor(node);
    kit.SetPlacement(kit.Placement() * hub);
    return kit;
  };
  Spinner(about(prop), def, d.m.Livery.Tail);
  // Blades and disc get nodes of their own under the propeller, which lets PropellerLook handle
  // them separately while both follow the propeller.
  auto child = [&](const char* name) {
    GameObject* o = d.root.GetScene().CreateObject(name, &prop->GetTransform());
    o->SetLayer(prop->Layer());
    return o;
  };
  GameObject* blades = child(AircraftLook::BladesName);
  GameObject* disc = child(AircraftLook::DiscName);
  PropellerBlades(about(blades), def, kDarkMetal);
  PropellerDisc(about(disc), def, kDiscTint);
  auto* look = prop->AddComponent<PropellerLook>();
  look->Blades = blades;
  look->Disc = disc;
}

void DressEngine(Dresser& d, GameObject* engine, float chord, const Box& wing) {
  // The diameter is given in fuselage widths and the length in wing chords.
  const float r = d.m.EngineDiameter * d.width * 0.5f, l = d.m.EngineLength * chord;
  // The search includes inactive children, so an engine whose propeller is switched off still gets
  // the cowl shape.
  const bool prop = engine->GetComponentInChildren<PropellerController>(true) != nullptr;
  const Color skin = d.m.Livery.Second;
  MeshKit& kit = d.KitFor(engine);
  const Vector3 at = d.InRoot(engine);
  kit.SetPlacement(kit.Placement() * Matrix4x4::Translate(at));
  // Points are distance along the engine, then radius, from the rear cone to the front. The last
  // point steps back to 0.44 of the length, behind the lip at 0.5, which hollows the intake.
  const Vector2 fan[] = {{-l * 0.62f, 0},        {-l * 0.5f, r * 0.45f}, {-l * 0.5f, r * 0.7f}, {-l * 0.5f, r * 0.7f},
                         {-l * 0.2f, r * 0.92f}, {l * 0.3f, r},          {l * 0.5f, r * 0.93f}, {l * 0.5f, r * 0.93f},
                         {l * 0.5f, r * 0.8f},   {l * 0.44f, 0}};
  const Vector2 cowl[] = {{-l * 0.6f, 0}, {-l * 0.45f, r * 0.55f}, {-l * 0.1f, r * 0.9f},
                          {l * 0.3f, r},  {l * 0.5f, r * 0.85f},   {l * 0.5f, 0}};
  Lathe(kit, prop ? std::span<const Vector2>(cowl) : std::span<const Vector2>(fan), 14, [&](const Vector3& p, float) {
    const bool inner = !prop && (p.z > l * 0.45f || p.z < -l * 0.49f) && p.y < r * 0.85f;
    return Paint{.Tint = inner ? kDarkMetal : skin};
  });
  // The pylon up (or down) to the wing.
  const float gap = wing.Centre.y - at.y;
  // A wing within 0.8 of the radius already touches the engine and needs no pylon. Vertical
  // surfaces grow upwards, so the root is always the lower end. With radius 0.5 and a wing 2
  // below, the pylon starts at -2 and is 1.7 tall, ending at -0.3 inside the engine.
  if (std::fabs(gap) > r * 0.8f)
    Wing(kit,
         {.Root = {0, gap > 0 ? r * 0.6f : -std::fabs(gap), -l * 0.05f},
          .Span = std::fabs(gap) - r * 0.6f,
          .RootChord = l * 0.6f,
          .TipChord = l * 0.6f,
          .Thickness = 0.1f,
          .Vertical = true,
          .ChordPoints = 4},
         Plain(Shade(skin, 0.9f)));
  // Takes back the shift to the engine's pivot, so the kit is in root space again.
  kit.SetPlacement(kit.Placement() * Matrix4x4::Translate(-at));
}

void DressEngines(Dresser& d) {
  Box wing{};
  const bool hasWing = d.BoxOf(d.s.WingLeft.Part.Get(), wing);
  // The left wing's box stands in for both sides, as just its chord and height are used. Without
  // it, a tenth of the fuselage length serves as the chord.
  for (PartData& e : d.s.EngineTurbine)
    if (GameObject* engine = e.Part.Get()) DressEngine(d, engine, hasWing ? wing.Size.z : d.length * 0.1f, wing);
  for (PartData* p : {&d.s.Propeller, &d.s.Propeller2, &d.s.Propeller3, &d.s.Propeller4})
    DressPropeller(d, p->Part.Get());
}

// ---- gear and floats -------------------------------------------------------------------------

// A float with a step under its belly, filling its box.
void DressFloat(Dresser& d, GameObject* fl, const Box& b) {
  // Sections run from the float's rear to its front. Two of them share the z at 55 per cent of the
  // length, and the jump in half height from 0.6 to 0.9 between them forms the step.
  const float hw = b.Size.x * 0.5f, hh = b.Size.y * 0.5f, z0 = b.Min().z, l = b.Size.z, y = b.Centre.y;
  const LoftSection s[] = {
      {.Z = z0, .HalfWidth = hw * 0.1f, .HalfHeight = hh * 0.1f, .CentreY = y + hh * 0.3f},
      {.Z = z0 + l * 0.55f,
       .HalfWidth = hw * 0.85f,
       .HalfHeight = hh * 0.6f,
       .CentreY = y + hh * 0.25f,
       .Squareness = 2.6f,
       .FlatBottom = 0.8f},
      {.Z = z0 + l * 0.55f,
       .HalfWidth = hw * 0.9f,
       .HalfHeight = hh * 0.9f,
       .CentreY = y,
       .Squareness = 2.6f,
       .FlatBottom = 0.85f},
      {.Z = z0 + l * 0.85f,
       .HalfWidth = hw * 0.85f,
       .HalfHeight = hh * 0.85f,
       .CentreY = y + hh * 0.05f,
       .Squareness = 2.4f,
       .FlatBottom = 0.9f},
      {.Z = z0 + l, .HalfWidth = hw * 0.15f, .HalfHeight = hh * 0.2f, .CentreY = y + hh * 0.5f},
  };
  const Color c = d.m.Livery.Second;
  MeshKit& kit = d.KitFor(fl);
  const Matrix4x4 placed = kit.Placement();
  // The sections carry y and z in root space but no x, so the sideways offset has to come from the
  // placement.
  kit.SetPlacement(placed * Matrix4x4::Translate({b.Centre.x, 0, 0}));
  Loft(kit, {.Sections = s, .Around = 12, .RowSpacing = l / 8},
       [c, y](const Vector3& at, float) { return Paint{.Tint = at.y < y ? Shade(c, 0.8f) : c}; });
  kit.SetPlacement(placed);
}

void DressLeg(Dresser& d, GameObject* leg) {
  if (!leg) return;
  const Vector3 top = d.InRoot(leg);
  // Up into the fuselage or wing above it.
  const Vector3 mount(top.x, std::max(top.y + d.width * 0.25f, d.axisY - d.width * 0.3f), top.z);
  // The collider tells what hangs on the leg: a sphere becomes a wheel, a box becomes a float, and
  // children with neither are passed over.
  for (Transform* child : leg->GetTransform().Children()) {
    GameObject* o = &child->GetGameObject();
    Box b;
    if (const auto* wheel = o->GetComponent<SphereCollider>()) {
      const float r = wheel->Radius();
      const Vector3 c = d.InRoot(o);
      MeshKit& kit = d.KitFor(o);
      kit.SetPlacement(kit.Placement() * Matrix4x4::Translate(c));
      Wheel(kit, r, r * 0.75f, kTyre, kMetal);
      kit.SetPlacement(kit.Placement() * Matrix4x4::Translate(-c));
      // The strut belongs to the leg's node and the tyre to its own, so turning the wheel doesn't
      // turn the strut.
      Rod(d.KitFor(leg), mount, c + Vector3(0, r * 0.3f, 0), std::max(r * 0.14f, 0.04f), kMetal);
      // The door stands on the outboard side, its lower edge just above the tyre. With radius 0.4,
      // the wheel centre at y -1 and the mount at 0, it starts at -0.56 and is 0.56 tall. The
      // minimum of half a radius keeps a short leg's door from vanishing or turning negative.
      if (d.m.GearDoors)
        Wing(d.KitFor(leg),
             {.Root = {mount.x + (mount.x >= 0 ? r * 0.55f : -r * 0.55f), c.y + r * 1.1f, mount.z},
              .Span = std::max(mount.y - c.y - r * 1.1f, r * 0.5f),
              .RootChord = r * 2.2f,
              .TipChord = r * 2.2f,
              .Thickness = 0.06f,
              .Vertical = true,
              .ChordPoints = 3},
             Plain(d.m.Livery.Second));
    } else if (d.BoxOf(o, b)) {
      DressFloat(d, o, b);
      // Two braces per float, one behind and one ahead of its middle, lean inwards to 40 per cent
      // of the float's distance from the centre line.
      for (float f : {-0.25f, 0.2f}) {
        const Vector3 foot(b.Centre.x, b.Max().y, b.Centre.z + b.Size.z * f);
        Rod(d.KitFor(leg), foot, {foot.x * 0.4f, d.axisY - d.width * 0.3f, foot.z}, d.width * 0.03f, kMetal);
      }
    }
  }
}

void DressGear(Dresser& d) {
  for (PartData* p : {&d.s.LandingGearLeft, &d.s.LandingGearRight, &d.s.LandingGearFront}) DressLeg(d, p->Part.Get());
}

// ---- lights ----------------------------------------------------------------------------------

LensFlare* Lamp(Dresser& d, GameObject* on, const char* name, const Vector3& inRoot, const Color& tint, float size) {
  GameObject* o = d.root.GetScene().CreateObject(name, &on->GetTransform());
  o->SetLayer(on->Layer());
  // The point arrives in root space, so it is set as a world position whatever the parent's own
  // offset is.
  o->GetTransform().SetPosition(d.rootToWorld.MultiplyPoint3x4(inRoot));
  auto* f = o->AddComponent<LensFlare>();
  f->Tint = tint;
  f->Size = size;
  f->MaxDistance = 4000;
  return f;
}

// Red left, green right, each on its own tip (they break off with it); white at the tail, and
// the beacon on the back.
void DressLights(Dresser& d, const WingDef& left, const WingDef& right) {
  const float size = 0.012f;
  // Just outboard of the tip (and of a winglet's skin), a little behind the leading edge and
  // proud of the upper skin, so it shows over the wing from the far side too.
  auto tip = [](const WingDef& w) {
    // For a tip chord of 1 and thickness 0.12 the lamp sits 0.144 outboard, 0.12 up and 0.7 ahead
    // of the trailing edge.
    const float skin = w.TipChord * w.Thickness;
    return TrailingEdge(w, 1) +
           Vector3(static_cast<float>(w.Side) * std::max(0.05f, skin * 1.2f), skin, w.TipChord * 0.7f);
  };
  if (GameObject* w = d.s.WingLeft.Part.Get()) Lamp(d, w, "NavLightLeft", tip(left), Color(1, 0.12f, 0.08f, 1), size);
  if (GameObject* w = d.s.WingRight.Part.Get()) Lamp(d, w, "NavLightRight", tip(right), Color(0.1f, 1, 0.3f, 1), size);
  if (GameObject* rear = d.s.BodyRear.Part.Get()) {
    // Sampled a hair inside the hull's end, to place the lamp at the tail's own height rather than
    // the fuselage axis.
    const LoftSection tail = SectionAt(d.sections, d.zTail + 0.01f);
    Lamp(d, rear, "NavLightTail", {0, tail.CentreY, d.zTail - 0.05f}, Color(1, 1, 0.95f, 1), size);
  }
  if (GameObject* middle = d.s.BodyMiddle.Part.Get()) {
    const LoftSection top = SectionAt(d.sections, d.zNose - d.length * 0.45f);
    auto* lights = d.root.AddComponent<AircraftLights>();
    lights->Beacon = Lamp(d, middle, "Beacon", {0, top.CentreY + top.HalfHeight + 0.05f, top.Z},
                          Color(1, 0.15f, 0.1f, 1), size * 1.3f);
  }
}

// ---- one mesh for every node -----------------------------------------------------------------

std::shared_ptr<Mesh> Combine(const std::deque<MeshKit>& kits) {
  // Appends the kits' vertices to one mesh and gathers the triangles by material slot, so the
  // slots become submeshes shared by all nodes.
  auto out = std::make_shared<Mesh>();
  std::vector<std::vector<uint32_t>> bySlot(MeshKit::SlotCount);
  for (size_t n = 0; n < kits.size(); ++n) {
    // Skipping an empty kit still counts n up, which keeps the node numbers in step with the node
    // list.
    if (kits[n].Empty()) continue;
    const std::shared_ptr<Mesh> piece = kits[n].Build();
    // Indices in a piece start from 0. If 100 vertices are already stored, the piece's index 5
    // becomes 105.
    const uint32_t base = static_cast<uint32_t>(out->Vertices.size());
    out->Vertices.insert(out->Vertices.end(), piece->Vertices.begin(), piece->Vertices.end());
    out->Normals.insert(out->Normals.end(), piece->Normals.begin(), piece->Normals.end());
    out->Colors.insert(out->Colors.end(), piece->Colors.begin(), piece->Colors.end());
    // One byte per vertex holds the node number, so an aircraft can have at most 256 nodes with
    // kits.
    out->Nodes.insert(out->Nodes.end(), piece->Vertices.size(), static_cast<uint8_t>(n));
    for (int s = 0; s < piece->SubMeshCount(); ++s) {
      const Mesh::SubMesh sub = piece->GetSubMesh(s);
      for (uint32_t i = 0; i < sub.IndexCount; ++i)
        bySlot[static_cast<size_t>(s)].push_back(base + piece->Indices[sub.FirstIndex + i]);
    }
  }
  for (const auto& list : bySlot) {
    // Slots without triangles still get a submesh, because the renderer's materials are matched by
    // position.
    out->SubMeshes.push_back({static_cast<uint32_t>(out->Indices.size()), static_cast<uint32_t>(list.size())});
    out->Indices.insert(out->Indices.end(), list.begin(), list.end());
  }
  out->Apply();
  return out;
}
}  // namespace

// How far drawn surfaces may reach beyond their collider box. A box 4 by 0.3 by 1.5 on a fuselage
// 2 wide gives 0.6 plus 0.5, or 1.1.
float AircraftLook::DrawMargin(const Vector3& boxSize, float fuselageWidth) {
  return 0.15f * std::max({boxSize.x, boxSize.y, boxSize.z}) + 0.25f * fuselageWidth;
}

std::shared_ptr<Material> AircraftLook::BodyMaterial() {
  auto m = std::make_shared<Material>(Shaders::Lit);
  m->SetFloat("_Glossiness", 0.45f);
  return m;
}

std::shared_ptr<Material> AircraftLook::GlassMaterial() {
  auto m = std::make_shared<Material>(Shaders::Lit);
  m->SetFloat("_Glossiness", 0.95f);
  m->SetFloat("_Glass", 1);
  return m;
}

std::shared_ptr<Material> AircraftLook::DiscMaterial() {
  auto m = std::make_shared<Material>(Shaders::Lit);
  m->RenderQueue = 3000;
  return m;
}

// Needs the part slots already filled and the colliders in place, since sizes are read from them.
// Returns null if the part handler or a boxed body section is missing.
PartsRenderer* AircraftLook::Dress(GameObject& root, const AircraftModelData& model) {
  auto* parts = root.GetComponent<PlanePartHandler>();
  TV_ERR_FAIL_COND_V_MSG(!parts, nullptr, "AircraftLook: " + root.Name() + " has no PlanePartHandler");
  Dresser d{.root = root, .m = model, .s = parts->PlaneParts, .rootToWorld = root.GetTransform().LocalToWorldMatrix()};
  if (!MeasureFuselage(d)) return nullptr;
  DressFuselage(d);
  PartStorage& s = d.s;
  // The main wing's definitions are kept for placing the navigation lights; those of the tailplane
  // aren't needed again.
  const auto wings = DressWingPair(d, s.WingLeft, s.WingRight, s.WingOuterFlapLeft, s.WingOuterFlapRight, model.Wing,
                                   model.Winglet, model.Livery.Second);
  DressWingPair(d, s.TailWingLeft, s.TailWingRight, s.TailWingFlapLeft, s.TailWingFlapRight, model.Tailplane, 0,
                model.Livery.Second);
  DressFin(d);
  DressEngines(d);
  DressGear(d);
  DressLights(d, wings[0], wings[1]);
  // Combining comes after all the dressing steps, as pieces added later would miss the mesh. The
  // material order has to follow the kit's slot numbers: body, glass, disc.
  auto* look = root.AddComponent<PartsRenderer>(
      Combine(d.kits), std::vector<std::shared_ptr<Material>>{BodyMaterial(), GlassMaterial(), DiscMaterial()},
      d.nodes);
  look->CastsShadow = true;
  return look;
}

}  // namespace tv
