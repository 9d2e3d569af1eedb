#pragma once
#include <set>
#include <string>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/widgets/Widget.h"

namespace tv {

class Transform;

// Checks of the head-up display as a player meets it: every read-out against the flight it
// reads, and the tappable controls against each other and the screen.
namespace HudCheck {

// One tappable control: a touch area that takes touches now (or a group of them that overlap by
// design, as one), its rectangle in UI units with the origin at the screen's centre.
struct Control {
  std::string Name;
  UiRect Rect;
};

// The controls under the given roots (the display, the stick's holder) that take touches now; the
// camera's drag area, which lies under everything on purpose, and a tap catcher covering the whole
// screen are left out.
std::vector<Control> TappableControls(const std::vector<const Transform*>& roots);

// Layout faults, one line each: two controls that overlap, a control smaller than `minSize`
// units either way, a control reaching off the screen.
std::vector<std::string> LayoutFaults(const std::vector<Control>& controls, float minSize, const Transform& screen);

// Read-outs that do not show what the flight state says they should, one line each. Only active
// instruments count; before a mission is flown there is nothing to compare.
std::vector<std::string> ReadoutMismatches(const Scene& scene);

}  // namespace HudCheck

// Runs both checks late in every frame (the layout every `LayoutEvery` frames) and keeps count:
// a read-out that disagrees counts once per frame, a layout fault once per distinct line.
class HudChecker : public Component {
 public:
  static constexpr float MinControlSize = 88;
  // The display and the holders beside it that carry its controls (the stick's).
  std::vector<Ref<GameObject>> Screens;
  int LayoutEvery = 30;
  long Mismatches = 0;
  std::set<std::string> LayoutFaultsSeen;
  // The first lines of each kind, for the log.
  std::vector<std::string> FirstMismatches;

 protected:
  void OnLateFrame() override;

 private:
  int frames_ = 0;
};

}  // namespace tv
