#pragma once
#include "platform/widgets/Widget.h"

namespace tv {

// Groups the widgets below it: they draw in the panel's depth order (panels by their depth,
// then widgets by theirs) and, with Clipping on, only inside the panel's rectangle (nested
// clipping panels intersect). Its alpha multiplies into every widget below like any widget's.
class Panel : public Widget {
 public:
  bool Clipping = false;
  // A promise that nothing below moves; the toolkit may skip work for it. Setting it never
  // changes what is drawn.
  bool IsStatic = false;

  Panel() { SetSize(0, 0); }
  bool Draws() const override { return false; }
  // The clip rectangle in window pixels (axis-aligned box around the rotated rectangle); false
  // when this panel does not clip.
  bool ClipRectPixels(int& x, int& y, int& w, int& h) const;
};

}  // namespace tv
