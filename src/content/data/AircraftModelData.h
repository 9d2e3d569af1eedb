#pragma once
#include <string>
#include <vector>

#include "platform/core/Color.h"

namespace tv {

// How one aircraft looks (content/models.json). Lengths along the fuselage are fractions of its
// length from the nose (0) to the tail (1); widths and heights fractions of the middle
// section's width; "round" places go round a section from the top (0) by the right (0.25) to
// the belly (0.5). Where parts sit and how big they are comes from the part tree.
struct AircraftModelData {
  enum class TailDesigns { Plain, Band, Tip, Split, Chevron };
  struct LiveryData {
    Color Base = Color::White();       // the upper fuselage
    Color Second = Color::White();     // belly, wings, engines
    Color CheatLine = Color::White();  // the band along the windows
    Color Tail = Color::White();       // the fin's design
    TailDesigns TailDesign = TailDesigns::Plain;
    float CheatLineAround = 0.3f;  // round the section, its centre
    float CheatLineWidth = 0.04f;
    float BellyFrom = 0.4f;  // round the section: the second colour below this
  };
  struct SectionData {
    float At = 0;
    float Width = 1, Height = 1;
    float Centre = 0;  // above the axis
    float Square = 2;  // 2 round, larger boxier
    float Flat = 1;    // how far below its centre the underside reaches (1: not cut)
  };
  struct WindowData {
    float From = 0, To = 0;  // along the fuselage; From = To: none
    float Pitch = 0.03f;     // from one window to the next
    float Around = 0.2f;     // round the section, the row's centre
    int Rows = 1;            // decks, one above the other
    float UpperTo = 1;       // where the upper deck's row ends
  };
  struct WindscreenData {
    float From = 0.05f, To = 0.1f;  // along the fuselage
    float Top = 0, Bottom = 0.12f;  // round the section, either side of the top
  };
  struct SurfaceData {
    float TipChord = 1;  // of the root chord
    float Sweep = 0;     // degrees, the leading edge
    float Dihedral = 0;  // degrees
    float Thickness = 0.12f;
  };

  int ID = 0;
  LiveryData Livery;
  std::vector<SectionData> Fuselage;
  WindscreenData Windscreen;
  WindowData Windows;
  SurfaceData Wing, Tailplane, Fin;
  float Winglet = 0;            // height, of the wing's tip chord
  bool WingStruts = false;      // braced high wing
  float EngineDiameter = 0.3f;  // nacelles, of the fuselage width
  float EngineLength = 0.8f;    // of the wing's root chord
  int Blades = 2;
  float PropellerRadius = 1;  // world units
  bool GearDoors = false;
  bool TailDoor = false;  // a loading ramp under the tail
};

}  // namespace tv
