/*
 * Maps the window's aspect ratio to a vertical margin and writes it into the widget's top and
 * bottom anchors at the moment ExecuteOn selects. The UI root's window size replaces the screen
 * size when there is a root.
 */
#include "ui/AdjustMarginByAspectRatio.h"

#include "platform/app/Screen.h"
#include "platform/core/Mathf.h"
#include "platform/widgets/UiRoot.h"
#include "platform/widgets/Widget.h"

namespace tv {

int AdjustMarginByAspectRatio::Margin(float r, float minAspect, float maxAspect, float minMargin, float maxMargin) {
  // Equal limits would divide by zero: the whole range is then one step, taken at once.
  const float t = maxAspect == minAspect ? 1.0f : Mathf::Clamp01((r - minAspect) / (maxAspect - minAspect));
  // With the default limits, an aspect of 1.25 gives t = 0.5 and a margin of 100 - 90 * 0.5 = 55.
  return Mathf::RoundToInt(maxMargin + (minMargin - maxMargin) * t);
}

void AdjustMarginByAspectRatio::Adjust() {
  Widget* w = SelfWidget.Get();
  if (!w) return;
  float width = static_cast<float>(Screen::Width()), height = static_cast<float>(Screen::Height());
  if (const UiRoot* root = w->GetRoot()) {
    width = static_cast<float>(root->WindowWidth());
    height = static_cast<float>(root->WindowHeight());
  }
  if (height <= 0) return;
  const int m = Margin(width / height, MinAspect, MaxAspect, MinMargin, MaxMargin);
  // The top offset is negative and the bottom positive, so both edges move inward.
  w->TopAnchor.Absolute = -m;
  w->BottomAnchor.Absolute = m;
  w->RequestLayout();
}

void AdjustMarginByAspectRatio::OnFirstFrame() {
  if (ExecuteOn == RunOn::FirstFrame) Adjust();
}
void AdjustMarginByAspectRatio::OnActivate() {
  if (ExecuteOn == RunOn::Activate) Adjust();
}
void AdjustMarginByAspectRatio::OnFrame() {
  if (ExecuteOn == RunOn::EveryFrame) Adjust();
}

}  // namespace tv
