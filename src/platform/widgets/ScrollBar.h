#pragma once
#include "platform/widgets/Slider.h"

namespace tv {

// A slider whose foreground is a thumb BarSize long (a fraction of the bar) sliding along it;
// scroll views drive it and follow it.
class ScrollBar : public Slider {
 public:
  float BarSize() const { return barSize_; }
  void SetBarSize(float size);

 protected:
  void UpdateVisuals() override;
  float ValueAt(Vector2 pixels) const override;

 private:
  float barSize_ = 0.25f;
};

}  // namespace tv
