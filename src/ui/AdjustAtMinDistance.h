#pragma once
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"
#include "platform/widgets/Widget.h"

namespace tv {

// Keeps a widget beside a target widget and at least MarginDistance away from it: a side that
// comes closer is anchored to the target's facing edge instead.
class AdjustAtMinDistance : public Component {
 public:
  enum class Sides { Left = 0, Right = 1, Top = 2, Bottom = 3 };
  enum class RunOn { Create = 0, FirstFrame = 1, Activate = 2, EveryFrame = 3 };
  Ref<Widget> TargetWidget;
  Ref<Widget> SelfWidget;
  float MarginDistance = 10;
  Sides SelfSideToAdjust = Sides::Left;
  RunOn SelectedRunOn = RunOn::Activate;

  // Whether `side` of a widget (its edges in the target's space) lies too close to the target
  // (its edges in its own space).
  static bool TooClose(Sides side, const UiRect& widget, const UiRect& target, float margin);
  void Adjust();

  void OnCreate() override;
  void OnFirstFrame() override;
  void OnActivate() override;
  void OnFrame() override;

 private:
  Anchor& SideAnchor(Widget& w) const;
  Anchor initialAnchor_;
  float initialWidth_ = 0, initialHeight_ = 0;
  bool remembered_ = false;
};

}  // namespace tv
