#pragma once

namespace tv {

// Physical keys (by position, so WASD stays WASD on other layouts).
enum class KeyCode {
  None,
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
  Escape, Return, Space, Tab, Backspace,
  LeftArrow, RightArrow, UpArrow, DownArrow,
  LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  // Gamepad buttons arrive as keys too, so menus and tests treat them alike.
  GamepadA, GamepadB, GamepadX, GamepadY, GamepadBack, GamepadStart,
  GamepadDpadLeft, GamepadDpadRight, GamepadDpadUp, GamepadDpadDown,
  Count
};

}  // namespace tv
