#pragma once
#include <array>

namespace tv {

// What the tutorial's focus markers point at on the head-up display: for each anchor of the
// tutorial (in the order of TutorialManager's TutorialTypes, None left out) the name of the
// display's object it anchors to.
struct HudTarget {
  const char* Type;
  const char* Object;
};
const std::array<HudTarget, 33>& TutorialHudTargets();

}  // namespace tv
