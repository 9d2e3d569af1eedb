#pragma once
#include <functional>
#include <memory>

#include "platform/loop/Engine.h"

namespace tv {

// The desktop's operating-system events, read in the event phase of every frame: keys, mouse,
// touch-screen fingers, gamepads (and a device accelerometer where SDL has one) go to the
// InputSystem; focus changes to the engine's focus hook; closing the window requests quit; a
// resize updates Screen and calls OnResize; F11 calls OnToggleFullscreen; Screen's "never
// sleep" time-out holds off the screensaver. The window itself belongs to the renderer: the
// app connects the two through the callbacks, so this module knows nothing of it. Works on SDL's dummy video driver;
// tests that only need input use the InputSystem's injectors and never create a pump.
class DesktopEventPump : public EngineSystem {
 public:
  DesktopEventPump();
  ~DesktopEventPump() override;
  DesktopEventPump(const DesktopEventPump&) = delete;
  DesktopEventPump& operator=(const DesktopEventPump&) = delete;

  // Drawable size in pixels.
  std::function<void(int width, int height)> OnResize;
  std::function<void()> OnToggleFullscreen;
  // A device accelerometer replaces the emulated tilt while this is on.
  bool UseDeviceSensor = true;

  // False when SDL's event system could not start (logged); the pump then does nothing.
  bool Ready() const;
  int ConnectedGamepads() const;

  void PollEvents(Engine& engine) override;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace tv
