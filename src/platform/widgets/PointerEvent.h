#pragma once
#include "platform/core/Vector3.h"

namespace tv {

// One pointer sample as the input module (or a test) reports it. Positions are window pixels
// with the origin at the top-left corner; each finger (or the mouse) keeps its own id.
struct PointerEvent {
  enum class Phase { Down, Move, Up, Cancel, Hover };
  int Id = 0;
  Phase Type = Phase::Down;
  float X = 0, Y = 0;
};

// What a handler learns about the pointer behind an event.
struct PointerInfo {
  int Id = 0;
  Vector2 Position;       // window pixels, top-left origin
  Vector2 PressPosition;  // where the pointer went down
};

// Implemented by components that take UI events. The events go to the components of the object
// that was hit (a touch area or a 3D collider); drags also reach the nearest scroll view above.
// Drag deltas are window pixels with x to the right and y up.
class PointerHandler {
 public:
  virtual ~PointerHandler() = default;
  virtual void OnPointerPress(bool /*pressed*/, const PointerInfo& /*p*/) {}
  virtual void OnPointerClick(const PointerInfo& /*p*/) {}
  virtual void OnPointerDragStart(const PointerInfo& /*p*/) {}
  virtual void OnPointerDrag(Vector2 /*deltaPixels*/, const PointerInfo& /*p*/) {}
  virtual void OnPointerDragEnd(const PointerInfo& /*p*/) {}
  virtual void OnPointerHover(bool /*over*/) {}
  // False makes the object's touch area let touches through (a disabled button).
  virtual bool AcceptsPointer() const { return true; }
};

}  // namespace tv
