#pragma once
#include <string_view>
#include <vector>

#include "platform/core/Vector3.h"
#include "platform/input/KeyCode.h"
#include "platform/input/Touch.h"

namespace tv {

class InputSystem;

// Read access for game code to the running engine's InputSystem. Without one (a bare test
// engine) everything reads as idle: no keys, no touches, axes 0, the phone lying flat face up.
class Input {
 public:
  static bool GetKey(KeyCode key);
  static bool GetKeyDown(KeyCode key);
  static bool GetKeyUp(KeyCode key);
  // The Back action: Escape released in this frame.
  static bool BackPressed();

  // "Horizontal" (+ = right) and "Vertical" (+ = nose down), in [-1, 1].
  static float GetAxis(std::string_view name);
  static float GetAxisRaw(std::string_view name);

  static int TouchCount();
  static const Touch& GetTouch(int index);
  static const std::vector<Touch>& Touches();
  static const std::vector<PointerSample>& PointerSamples();

  // Gravity in g, screen axes: x right, y up the screen, z toward the viewer; flat face up
  // reads (0, 0, -1) and z > 0 means the screen faces away from the player.
  static Vector3 Acceleration();

  static Vector2 MousePosition();
  static bool GetMouseButton(int button);
  static float MouseScrollDelta();

  // The running engine's system, or null.
  static InputSystem* System();
};

}  // namespace tv
