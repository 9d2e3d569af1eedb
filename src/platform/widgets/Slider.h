#pragma once
#include "platform/widgets/PointerEvent.h"
#include "platform/widgets/ProgressBar.h"

namespace tv {

// A progress bar the player sets by pressing or dragging on it (a touch area is added when the
// object has none). Changes made by the player notify the listeners.
class Slider : public ProgressBar, public PointerHandler {
 public:
  void OnPointerPress(bool pressed, const PointerInfo& p) override;
  void OnPointerDrag(Vector2 delta, const PointerInfo& p) override;

 protected:
  void OnCreate() override;
  // The value under a window point.
  virtual float ValueAt(Vector2 pixels) const;
  // Position along the bar (0 at the start edge) of a window point.
  bool FractionAt(Vector2 pixels, float& t) const;
};

}  // namespace tv
