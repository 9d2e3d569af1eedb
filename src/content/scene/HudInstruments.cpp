/*
 * Lays out the flight instruments: compass with destination arrow and clock at the top, speed and
 * attitude on the left, altitude on the right. Each gauge is an anchored block whose parts are
 * placed relative to it, so moving the block moves the whole gauge. The builders create widgets
 * and attach the view components that drive them; no flight value is read here. Some labels carry
 * their own component, while others are handed to the gauge's handler, so a label has to be bound
 * in one of these two ways to show anything.
 */
#include "content/scene/HudInstruments.h"

#include <string>

#include "content/scene/HudLayout.h"
#include "missions/ScoreReadouts.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Panel.h"
#include "platform/widgets/ProgressBar.h"
#include "platform/widgets/Sprite.h"
#include "platform/widgets/WidgetDefs.h"
#include "views/AltimeterHandler.h"
#include "views/ArrowPointer.h"
#include "views/DigitalCompassHandler.h"
#include "views/DisplayAlt.h"
#include "views/DisplayCurrentAngle.h"
#include "views/DisplayCurrentTime.h"
#include "views/DisplaySpeed.h"
#include "views/RotateToCurrentAngle.h"
#include "views/SpeedometerHandler.h"

namespace tv {

namespace {

using namespace HudLayout;
using A = Label::Alignment;

// A read-out: light text with a dark outline in a fixed box, shrunk to fit.
Label* Readout(Scene& s, Transform* parent, const std::string& name, int size, const AnchorDef& place, A align,
               const Color& color = HudLayout::Text) {
  // The width and height of 10 are only starting values; the box's real place and size come with
  // the anchor.
  return AddLabel(s, parent,
                  {.name = name,
                   .size = size,
                   .depth = 12,
                   .color = color,
                   .anchor = place,
                   .width = 10,
                   .height = 10,
                   .overflow = Label::Overflow::ShrinkContent,
                   .alignment = align,
                   .outline = 2,
                   .outlineColor = HudLayout::Outline});
}

// The strip's marks, every 15 degrees from -90 to 450 so that no heading shows a gap at the
// clipped edges: cardinal letters, numbers on the thirties, ticks between.
void BuildCompassMarks(Scene& s, Transform* strip) {
  // Indexed by heading / 45, so the order must run clockwise from north.
  static const char* const kPoints[] = {"N", "NE", "E", "SE", "S", "SW", "W", "NW"};
  // The strip's full width stands for 360 degrees: heading 0 lies at -HalfSpan, 180 at 0 and 360
  // at +HalfSpan.
  const float perDegree = 2 * DigitalCompassHandler::HalfSpan / 360;
  for (int h = -90; h <= 450; h += 15) {
    // C++ keeps the sign in a remainder, so 360 is added before the second one: -90 gives 270,
    // which reads W, and 450 gives 90, which reads E.
    const int heading = ((h % 360) + 360) % 360;
    const float x = h * perDegree - DigitalCompassHandler::HalfSpan;
    // The test for 45 must come first, since 90, 180 and 270 also divide by 30. So 90 reads E, 30
    // reads 3, 330 reads 33 and 15 gets a dot.
    std::string text = heading % 45 == 0   ? kPoints[heading / 45]
                       : heading % 30 == 0 ? std::to_string(heading / 10)
                                           : "·";
    // N, E, S and W are larger than the other marks; north alone is tinted, both at 0 and at its
    // repeat at 360.
    const bool cardinal = heading % 90 == 0;
    AddLabel(s, strip,
             {.name = "Compass " + std::to_string(h),
              .text = text,
              .size = cardinal ? 26 : 20,
              .pos = {x, -2},
              .depth = 13,
              .color = heading == 0 ? Color(1, 0.55f, 0.45f) : HudLayout::Text,
              .outline = 2,
              .outlineColor = HudLayout::Outline});
  }
}

// Returns the plate, which carries the strip and the index. The arrow's holder and the clock are
// children of the frame, so switching the plate off does not switch them off.
GameObject* BuildCompass(Scene& s, Transform* frame) {
  // Between the pause button on the left and the minimap's column of buttons on the right.
  Widget* region = AddWidget(s, frame,
                             {.name = "Top Centre",
                              .anchor = {.left = {.rel = 0, .abs = Margin + Thumb + Gap},
                                         .bottom = {.rel = 1, .abs = -140},
                                         .right = {.rel = 1, .abs = -(Margin + MinimapSize + Gap + Thumb + Gap)},
                                         .top = {.rel = 1, .abs = -Margin}}});
  GameObject* top = &region->GetGameObject();
  // Half its height below the region's top, so the upper edges meet. The arrow's box starts 56
  // down, 12 under the plate.
  Sprite* plate = AddSprite(s, frame,
                            {.name = "Compass",
                             .sprite = "panel",
                             .depth = 10,
                             .color = HudLayout::PlateColor,
                             .anchor = At(top, {0.5f, 1}, {0, -22}, {220, 44})});
  // Cuts off the marks that run past the plate; the inset of 4 keeps them off its rounded ends.
  Panel* clip = AddPanel(s, &plate->GetTransform(),
                         {.name = "Compass Window",
                          .depth = 11,
                          .anchor = AnchorDef::Fill(&plate->GetGameObject(), {.left = 4, .right = 4}),
                          .clipping = true});
  GameObject* strip = s.CreateObject("Compass Strip", &clip->GetTransform());
  // The handler sits on the strip itself, and the marks are its children, so they move as one.
  strip->AddComponent<DigitalCompassHandler>();
  BuildCompassMarks(s, &strip->GetTransform());
  // The lubber line: the heading is what sits under it.
  AddSprite(s, &plate->GetTransform(),
            {.name = "Compass Index",
             .sprite = "white",
             .size = {3, 12},
             .depth = 14,
             .color = Color(1, 0.8f, 0.3f),
             .anchor = At(&plate->GetGameObject(), {0.5f, 0}, {0, 6}, {3, 12})});
  // The arrow turns itself, so it hangs unanchored under an anchored holder.
  Widget* holder =
      AddWidget(s, frame, {.name = "Destination Arrow Holder", .anchor = At(top, {0.5f, 1}, {0, -84}, {56, 56})});
  Sprite* arrow = AddSprite(s, &holder->GetTransform(),
                            {.name = "Destination Arrow",
                             .sprite = "hud_arrow",
                             .size = {56, 56},
                             .depth = 10,
                             .color = Color(1, 0.82f, 0.3f)});
  arrow->GetGameObject().AddComponent<ArrowPointer>()->SelfSprite = arrow;
  // The box is 84 wide and centred 42 + Gap left of the plate, so the right-aligned time ends one
  // Gap from it.
  Label* clock =
      Readout(s, frame, "Clock", 28, At(&plate->GetGameObject(), {0, 0.5f}, {-Gap - 42, 0}, {84, 40}), A::Right);
  clock->GetGameObject().AddComponent<DisplayCurrentTime>()->SelfLabel = clock;
  return &plate->GetGameObject();
}

// A vertical bar that reads 1 - value / full: the dark fill hangs from the top over a bright track,
// so the bright part rises with the value.
ProgressBar* Bar(Scene& s, Transform* parent, const std::string& name, const AnchorDef& place) {
  // Starts at 1: the dark fill covers the whole track, which reads as zero until a handler sets
  // it.
  return AddProgressBar(s, parent,
                        {.name = name,
                         .sprite = "panel",
                         .fill = "panel",
                         .depth = 10,
                         .color = Color(0.55f, 0.85f, 1.0f, 0.9f),
                         .fillColor = Color(0.05f, 0.07f, 0.12f, 0.85f),
                         .anchor = place,
                         .direction = ProgressBar::FillDirection::TopToBottom,
                         .value = 1});
}

// The bar takes the block's left 32 units; caption, digits and speed text start at 40, and the two
// dials fill the lower part.
void BuildSpeedGauge(Scene& s, Transform* frame) {
  Widget* block =
      AddWidget(s, frame, {.name = "Speed Gauge", .anchor = At(nullptr, {0, 0.5f}, {Margin + 100, 33}, {200, 160})});
  GameObject* b = &block->GetGameObject();
  Transform* bt = &block->GetTransform();
  auto* speedo = b->AddComponent<SpeedometerHandler>();
  speedo->SelfProgressBar = Bar(s, bt, "Speed Bar", At(b, {0, 0.5f}, {16, 0}, {32, 160}));
  Readout(s, bt, "Speed Caption", 18, At(b, {0, 1}, {80, -10}, {80, 20}), A::Left, HudLayout::Caption)->SetText("速度");
  for (int i = 0; i < 3; ++i) {
    // Cells 26 wide at a step of 28, centred at 53, 81 and 109, leave gaps of 2. Plate and digit
    // share the cell, the digit one depth higher.
    const AnchorDef cell = At(b, {0, 1}, {53.0f + 28 * i, -38}, {26, 32});
    AddSprite(
        s, bt,
        {.name = "Speed Digit Plate", .sprite = "panel", .depth = 11, .color = HudLayout::PlateColor, .anchor = cell});
    Label* digit = Readout(s, bt, "Speed Digit " + std::to_string(i), 26, cell, A::Center);
    auto* d = digit->GetGameObject().AddComponent<DisplaySpeed>();
    // The loop index becomes the digit's place, so the enum's order must match the cells from left
    // to right.
    d->SelfDigit = static_cast<DisplaySpeed::SpeedLabelDigit>(i);
    d->SelfLabel = digit;
  }
  // Has no component of its own: the block's handler writes it.
  speedo->SpeedLabel = Readout(s, bt, "Speed", 18, At(b, {0, 1}, {100, -70}, {120, 22}), A::Left);
  // The attitude dials: pitch and roll needles over round plates, their angles under them.
  struct Dial {
    const char* name;
    const char* needle;
    float x;
    bool pitch;
  };
  // The plates span 40 to 104 and 112 to 176, and the angle labels end 4 below them.
  for (const Dial& d : {Dial{"Pitch", "needle_pitch", 72, true}, Dial{"Roll", "needle_roll", 144, false}}) {
    Sprite* plate = AddSprite(s, bt,
                              {.name = std::string(d.name) + " Dial",
                               .sprite = "circle",
                               .depth = 10,
                               .color = HudLayout::PlateColor,
                               .anchor = At(b, {0, 0}, {d.x, 56}, {64, 64})});
    // Given a size but no anchor, like the destination arrow, so that its component is free to
    // turn it.
    GameObject* needle = &AddSprite(s, &plate->GetTransform(),
                                    {.name = std::string(d.name) + " Needle",
                                     .sprite = d.needle,
                                     .size = {60, 60},
                                     .depth = 11,
                                     .color = Color(0.6f, 1, 0.7f)})
                              ->GetGameObject();
    Label* angle = Readout(s, bt, std::string(d.name) + " Angle", 18, At(b, {0, 0}, {d.x, 10}, {64, 20}), A::Center);
    // Pitch is the turn about the X axis and roll the one about Z; needle and label must use the
    // same axis.
    if (d.pitch) {
      needle->AddComponent<RotateToCurrentXAngle>();
      angle->GetGameObject().AddComponent<DisplayCurrentXAngle>()->SelfLabel = angle;
    } else {
      needle->AddComponent<RotateToCurrentZAngle>();
      angle->GetGameObject().AddComponent<DisplayCurrentZAngle>()->SelfLabel = angle;
    }
  }
}

// Mirrors the speed gauge at the right edge: the offsets are negative and the texts right-aligned,
// with their boxes ending at -40, 8 short of the bar.
void BuildAltitudeGauge(Scene& s, Transform* frame) {
  Widget* block = AddWidget(
      s, frame, {.name = "Altitude Gauge", .anchor = At(nullptr, {1, 0.5f}, {-Margin - 120, 17}, {240, 126})});
  GameObject* b = &block->GetGameObject();
  Transform* bt = &block->GetTransform();
  auto* alt = b->AddComponent<AltimeterHandler>();
  alt->SelfProgressBar = Bar(s, bt, "Altitude Bar", At(b, {1, 0.5f}, {-16, 0}, {32, 126}));
  Readout(s, bt, "Altitude Caption", 18, At(b, {1, 1}, {-80, -10}, {80, 20}), A::Right, HudLayout::Caption)
      ->SetText("高度");
  // The feet and detail labels are driven by their own components; the one between them belongs to
  // the block's handler.
  Label* feet = Readout(s, bt, "Altitude Feet", 24, At(b, {1, 1}, {-130, -36}, {180, 28}), A::Right);
  feet->GetGameObject().AddComponent<DisplayAlt>()->SelfLabel = feet;
  alt->AltitudeLabel = Readout(s, bt, "Altitude", 20, At(b, {1, 1}, {-130, -66}, {180, 24}), A::Right);
  Label* both =
      Readout(s, bt, "Altitude Detail", 16, At(b, {1, 1}, {-140, -94}, {200, 22}), A::Right, HudLayout::Caption);
  both->GetGameObject().AddComponent<DisplayDistance>()->SelfLabel = both;
}

}  // namespace

// Passes on the compass plate so that the caller can show or hide it apart from the gauges.
GameObject* BuildHudInstruments(Scene& scene, GameObject& frame) {
  Transform* f = &frame.GetTransform();
  GameObject* compass = BuildCompass(scene, f);
  BuildSpeedGauge(scene, f);
  BuildAltitudeGauge(scene, f);
  return compass;
}

}  // namespace tv
