/*
 * Compares what the flight display shows with the flight's own values, and checks how its touch
 * controls are laid out. HudChecker::OnLateFrame drives both: it compares the readouts on each
 * call and, less often, collects rectangles with TappableControls and passes them to LayoutFaults.
 * The rectangles are in root units centred on the screen, so size limits do not depend on window
 * pixels. Expected digits, angles and clock text come from the displays' own formatting functions,
 * so a change of format there carries over here.
 */
#include "views/HudCheck.h"

#include <cmath>
#include <map>

#include "flight/FlightHandler.h"
#include "flight/FlightManager.h"
#include "missions/LevelManager.h"
#include "platform/core/Mathf.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/ProgressBar.h"
#include "platform/widgets/Sprite.h"
#include "platform/widgets/TouchArea.h"
#include "platform/widgets/UiRoot.h"
#include "views/AltimeterHandler.h"
#include "views/DigitalCompassHandler.h"
#include "views/DisplayAlt.h"
#include "views/DisplayCurrentAngle.h"
#include "views/DisplayCurrentTime.h"
#include "views/DisplaySpeed.h"
#include "views/DragCameraRotation.h"
#include "views/HudControlGroup.h"
#include "views/InstrumentReads.h"
#include "views/RotateToCurrentAngle.h"
#include "views/SpeedometerHandler.h"
#include "world/SkyboxManager.h"

namespace tv {

namespace {

// The rectangle of world corners in the root's units, origin at the screen's centre.
UiRect InRootUnits(const UiRoot& root, const std::array<Vector3, 4>& corners) {
  // Starts empty and grows corner by corner, so the result is an upright rectangle even if the
  // widget is turned.
  UiRect r = UiRect::Nothing();
  const float ppu = root.PixelsPerUnit();
  for (const Vector3& c : corners) {
    const Vector2 px = root.WorldToScreen(c);
    // Pixels count down from the top left, root units up from the centre. In a 1000 x 500 window
    // at 2 pixels per unit, pixel (750, 125) becomes (125, 62.5).
    r.Encapsulate((px.x - root.WindowWidth() * 0.5f) / ppu, (root.WindowHeight() * 0.5f - px.y) / ppu);
  }
  return r;
}

bool Overlap(const UiRect& a, const UiRect& b) {
  // Edges that only touch are not an overlap (a rounding unit of slack).
  constexpr float kSlack = 0.5f;
  // Both axes must overlap by more than the slack. If one control ends at 100 and its neighbour
  // starts at 99.6, they pass; a start at 99 counts as an overlap.
  return a.Left < b.Right - kSlack && b.Left < a.Right - kSlack && a.Bottom < b.Top - kSlack &&
         b.Bottom < a.Top - kSlack;
}

// A tap catcher over the whole screen (a lesson waiting for any tap) stands in front of the
// controls while it is up, it does not sit beside them.
bool CoversScreen(const UiRoot& root, const UiRect& r) {
  const float halfW = root.VirtualWidth() * 0.5f, halfH = root.VirtualHeight() * 0.5f;
  return r.Left <= -halfW && r.Right >= halfW && r.Bottom <= -halfH && r.Top >= halfH;
}

// The difference of two angles in degrees, folded into [0, 180].
float AngleGap(float a, float b) { return std::fabs(Mathf::Repeat(a - b + 180, 360) - 180); }

}  // namespace

// Collects the active touch areas that can receive input, one entry per ungrouped area and one per
// control group. Null or inactive screens, and those without a UI root, add nothing.
std::vector<HudCheck::Control> HudCheck::TappableControls(const std::vector<const Transform*>& roots) {
  std::vector<Control> out;
  std::map<const GameObject*, size_t> groups;
  for (const Transform* screen : roots) {
    const UiRoot* root = screen ? UiRoot::Of(*screen) : nullptr;
    if (!root || !screen->GetGameObject().ActiveInHierarchy()) continue;
    for (TouchArea* area : screen->GetGameObject().GetComponentsInChildren<TouchArea>()) {
      const GameObject& o = area->GetGameObject();
      // The drag area for turning the camera lies behind the controls, so counting it would report
      // overlaps with them.
      if (!o.ActiveInHierarchy() || !area->CanReceive() || o.GetComponent<DragCameraRotation>()) continue;
      HudControlGroup* group = o.GetComponentInParent<HudControlGroup>();
      if (!group) {
        const UiRect r = InRootUnits(*root, area->WorldCorners());
        if (!CoversScreen(*root, r)) out.push_back({o.Name(), r});
        continue;
      }
      const GameObject* g = &group->GetGameObject();
      const Widget* w = g->GetComponent<Widget>();
      // A group is listed once, at its first usable area, with its own widget's rectangle. Its
      // members are not listed singly, so they may overlap each other; a group without a widget is
      // left out.
      if (groups.count(g) || !w) continue;
      groups[g] = out.size();
      out.push_back({g->Name(), InRootUnits(*root, w->WorldCorners())});
    }
  }
  return out;
}

// Returns one line per problem: too small, off the screen, or overlapping. An empty list also
// results when the screen has no UI root, since there are no bounds to test against.
std::vector<std::string> HudCheck::LayoutFaults(const std::vector<Control>& controls, float minSize,
                                                const Transform& screen) {
  std::vector<std::string> faults;
  const UiRoot* root = UiRoot::Of(screen);
  if (!root) return faults;
  const float halfW = root->VirtualWidth() * 0.5f, halfH = root->VirtualHeight() * 0.5f;
  for (size_t i = 0; i < controls.size(); ++i) {
    const Control& c = controls[i];
    // Half a unit of tolerance absorbs rounding: with a minimum of 80, a side of 79.5 still
    // passes.
    if (c.Rect.Width() < minSize - 0.5f || c.Rect.Height() < minSize - 0.5f)
      faults.push_back(c.Name + " is smaller than " + std::to_string(static_cast<int>(minSize)) + " units");
    if (c.Rect.Left < -halfW - 0.5f || c.Rect.Right > halfW + 0.5f || c.Rect.Bottom < -halfH - 0.5f ||
        c.Rect.Top > halfH + 0.5f)
      faults.push_back(c.Name + " reaches off the screen");
    // Starting after i reports each overlapping pair once and never compares a control with
    // itself.
    for (size_t j = i + 1; j < controls.size(); ++j)
      if (Overlap(c.Rect, controls[j].Rect)) faults.push_back(c.Name + " overlaps " + controls[j].Name);
  }
  return faults;
}

std::vector<std::string> HudCheck::ReadoutMismatches(const Scene& scene) {
  std::vector<std::string> out;
  FlightHandler* fh = InstrumentFlight();
  FlightManager* fm = FlightManager::Instance;
  // Without a flight there is nothing to compare with, so an empty result does not show that the
  // readouts matched.
  if (!fh || !fm) return out;
  auto text = [&](const Ref<Label>& l, const std::string& want, const char* what) {
    // An unassigned label is passed over, not reported.
    if (const Label* label = l.Get(); label && label->Text() != want)
      out.push_back(std::string(what) + " shows \"" + label->Text() + "\", the flight says \"" + want + "\"");
  };
  auto bar = [&](const Ref<ProgressBar>& b, float want, const char* what) {
    // The wanted value is clamped like a bar's range, so an altitude above full scale expects 0,
    // not a negative value.
    if (const ProgressBar* p = b.Get(); p && std::fabs(p->Value() - Mathf::Clamp01(want)) > 1e-3f)
      out.push_back(std::string(what) + " bar at " + std::to_string(p->Value()));
  };
  for (DisplaySpeed* d : scene.FindComponents<DisplaySpeed>())
    text(d->SelfLabel, DisplaySpeed::DigitText(fh->PlaneSpeed, d->SelfDigit), "speed digit");
  for (DisplayAlt* d : scene.FindComponents<DisplayAlt>())
    text(d->SelfLabel, fm->IsOnGround ? "GROUNDED" : std::to_string(fm->GetPublicAltitude()) + " FT", "altitude");
  for (AltimeterHandler* a : scene.FindComponents<AltimeterHandler>()) {
    text(a->AltitudeLabel, AltimeterHandler::AltitudeText(fm->Altitude), "altimeter");
    bar(a->SelfProgressBar, 1 - fm->Altitude / AltimeterHandler::FullScale, "altimeter");
  }
  for (SpeedometerHandler* s : scene.FindComponents<SpeedometerHandler>()) {
    // The speedometer is held to its own smoothed speed, cut to a whole number: 99.7 expects "99".
    // Its distance from the real speed is tested separately below.
    text(s->SpeedLabel, fm->IsCrashed ? "0" : std::to_string(static_cast<int>(s->CurLerpSpeed)), "speedometer");
    bar(s->SelfProgressBar, 1 - s->CurLerpSpeed / SpeedometerHandler::FullScale, "speedometer");
    // The smoothing lags a changing speed by a fraction of a second, never by more.
    if (std::fabs(s->CurLerpSpeed - fh->PlaneSpeed) > 5 + 0.25f * std::fabs(fh->PlaneSpeed))
      out.push_back("speedometer follows " + std::to_string(s->CurLerpSpeed) + " at " + std::to_string(fh->PlaneSpeed));
  }
  if (SkyboxManager* sky = SkyboxManager::Instance)
    for (DisplayCurrentTime* c : scene.FindComponents<DisplayCurrentTime>())
      text(c->SelfLabel, DisplayCurrentTime::ClockText(sky->TimeOfDay), "clock");
  for (DisplayCurrentXAngle* a : scene.FindComponents<DisplayCurrentXAngle>())
    text(a->SelfLabel, DisplayCurrentXAngle::AngleText(fh->GetPitchDegrees()), "pitch");
  for (DisplayCurrentZAngle* a : scene.FindComponents<DisplayCurrentZAngle>())
    text(a->SelfLabel, DisplayCurrentXAngle::AngleText(fh->GetRollDegrees()), "roll");
  auto needle = [&](const Component* c, float want, const char* what) {
    // Compared around the circle, since the transform may report 359.8 where 0.1 is wanted; the
    // gap is then 0.3, not 359.7.
    if (AngleGap(c->GetTransform().LocalEulerAngles().z, want) > 0.5f) out.push_back(std::string(what) + " needle");
  };
  for (RotateToCurrentXAngle* n : scene.FindComponents<RotateToCurrentXAngle>())
    needle(n, RotateToCurrentXAngle::ArtOffset - fh->GetPitchDegrees(), "pitch");
  for (RotateToCurrentZAngle* n : scene.FindComponents<RotateToCurrentZAngle>())
    needle(n, fh->GetRollDegrees(), "roll");
  // Positions are compared in strip units, where half a unit is roughly an eighth of a degree.
  for (DigitalCompassHandler* c : scene.FindComponents<DigitalCompassHandler>())
    if (std::fabs(c->GetTransform().LocalPosition().x -
                  DigitalCompassHandler::StripX(fh->GetTransform().EulerAngles().y)) > 0.5f)
      out.push_back("compass strip");
  return out;
}

void HudChecker::OnLateFrame() {
  for (const std::string& line : HudCheck::ReadoutMismatches(GetScene())) {
    // Counts every mismatch on every frame, so one stuck label adds to the total each frame it
    // stays wrong. Only the first ten texts are kept, which bounds the list.
    ++Mismatches;
    if (FirstMismatches.size() < 10) FirstMismatches.push_back(line);
  }
  // The frame counter advances only when the first screen exists, because the earlier conditions
  // end the test before it.
  if (Screens.empty() || !Screens.front() || frames_++ % LayoutEvery != 0) return;
  std::vector<const Transform*> roots;
  for (const Ref<GameObject>& s : Screens)
    if (const GameObject* o = s.Get()) roots.push_back(&o->GetTransform());
  // The first screen was checked above, so roots is not empty and starts with it. That screen
  // supplies the bounds for the controls of all the screens.
  const Transform& screen = *roots.front();
  if (!screen.GetGameObject().ActiveInHierarchy()) return;
  for (std::string& f : HudCheck::LayoutFaults(HudCheck::TappableControls(roots), MinControlSize, screen))
    LayoutFaultsSeen.insert(std::move(f));
}

}  // namespace tv
