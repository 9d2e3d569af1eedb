#pragma once
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

namespace tv {

class Widget;

// Narrow screens get larger top and bottom margins: between MinAspect (width / height) and
// MaxAspect the margin goes from MaxMargin down to MinMargin.
class AdjustMarginByAspectRatio : public Component {
 public:
  enum class RunOn { FirstFrame = 0, Activate = 1, EveryFrame = 2 };
  RunOn ExecuteOn = RunOn::FirstFrame;
  Ref<Widget> SelfWidget;
  float MinAspect = 1, MaxAspect = 1.5f;
  float MinMargin = 10, MaxMargin = 100;

  static int Margin(float aspect, float MinAspect, float MaxAspect, float MinMargin, float MaxMargin);
  void Adjust();

  void OnFirstFrame() override;
  void OnActivate() override;
  void OnFrame() override;
};

}  // namespace tv
