#pragma once
#include "platform/core/Vector3.h"

namespace tv {

// One pointer as seen in the current frame. The mouse is the pointer with id 0 while its left
// button is held; each touch-screen finger keeps its own id (1, 2, ...) from press to release.
// Positions are window pixels with the origin at the top-left corner.
struct Touch {
  enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };
  static constexpr int MouseId = 0;

  int Id = 0;
  TouchPhase Phase = TouchPhase::Began;
  Vector2 Position;
  Vector2 DeltaPosition;  // movement since the previous frame
  Vector2 PressPosition;
  bool IsMouse = false;
};

// One pointer change in arrival order (several may happen within a frame, e.g. a quick tap);
// the UI toolkit replays these so that no press or release is lost.
struct PointerSample {
  int Id = 0;
  Touch::TouchPhase Phase = Touch::TouchPhase::Began;  // Began, Moved, Ended or Canceled
  Vector2 Position;
  bool IsMouse = false;
};

}  // namespace tv
