#pragma once
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

namespace tv {

class Label;
class ProgressBar;

// The speed bar and its number, following a smoothed speed; "0" once the aircraft crashed.
class SpeedometerHandler : public Component {
 public:
  static constexpr float FullScale = 675;
  Ref<ProgressBar> SelfProgressBar;
  Ref<Label> SpeedLabel;
  float CurLerpSpeed = 0;

  void OnFrame() override;
};

}  // namespace tv
