#pragma once
#include "platform/core/Vector3.h"

namespace tv {

// A part placed by hand: its centre in its parent's space and its size.
struct PartBox {
  Vector3 At = {};
  Vector3 Size = {};
};

// An aircraft drawn part by part rather than from proportions (the trainer). Left-hand parts
// are given; the right-hand ones mirror them.
struct TrainerLayout {
  Vector3 Fuselage = {};  // the middle section, the root body's own box
  PartBox Nose = {};
  PartBox Rear = {};
  PartBox LeftWing = {};
  PartBox LeftTailplane = {};
  PartBox Fin = {};
  Vector3 PropellerOnNose = {};
  Vector3 LeftMainGear = {};
  Vector3 NoseGear = {};
  Vector3 WheelOnLeg = {};
  float WheelRadius = 0.4f;
  Vector3 CentreOfMass = {};
  Vector3 ViewFront = {}, ViewWing = {}, ViewSky = {};
  // The chase camera: its height above the aircraft and the radius of its orbit round it.
  float CameraYAdjust = 0, CameraOrbitRadius = 0;
};

// The proportions of one aircraft, the one place they live: the builder places every part,
// collider, wheel and viewpoint from these. What the roster says about the aircraft (engine
// count, seaplane, folding gear) comes from the roster, not from here.
struct AircraftShape {
  float Length = 8;                       // nose to tail
  float Width = 1.3f;                     // fuselage width (and height)
  float Span = 11;                        // wing span
  float Chord = 1.5f;                     // wing chord at the root
  float WingY = 0.75f;                    // wing height relative to the fuselage centre
  bool Props = true;                      // propellers rather than jet exhausts (also picks the engine sound)
  bool FlyingWing = false;                // no tailplane
  const TrainerLayout* Layout = nullptr;  // set: placed part by part from this instead
};

namespace AircraftShapes {
inline constexpr int Count = 12;
// The shape of roster aircraft `id` (0 .. Count - 1).
const AircraftShape& Of(int id);
}  // namespace AircraftShapes

}  // namespace tv
