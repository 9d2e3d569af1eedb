#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Vector3.h"
#include "platform/input/KeyCode.h"
#include "platform/input/TiltEmulator.h"
#include "platform/input/Touch.h"
#include "platform/loop/Engine.h"

namespace tv {

// Holds the input state of the current frame. Everything that feeds it (the desktop event
// pump, tests, the scripted player) goes through the Inject/Set calls below; they are queued
// and take effect at the start of the next frame's event phase, in arrival order. The smoothed
// axes and the emulated tilt advance at the end of the physics phase on unscaled time, so a
// paused game still steers its menus.
class InputSystem : public EngineSystem {
 public:
  // Keyboard axes move toward their target at Sensitivity units per second and fall back at
  // Gravity; pressing the opposite way first snaps to 0.
  float AxisSensitivity = 3.0f;
  float AxisGravity = 3.0f;
  float StickDeadZone = 0.15f;

  // --- feeding (queued) ---
  void InjectKey(KeyCode key, bool down);
  // A touch-screen finger (or a test's pointer). Ids must stay unique while pressed; id 0 is
  // the mouse's slot.
  void InjectPointer(int id, Touch::TouchPhase phase, Vector2 position);
  // Mouse: button 0 (left) acts as the touch with id 0; 1 right, 2 middle.
  void InjectMouseButton(int button, bool down, Vector2 position);
  void InjectMouseMove(Vector2 position);
  void InjectScroll(float delta);
  // Left stick: x right, y forward (pushed away from the player), each in [-1, 1].
  void SetGamepadStick(float x, float y);
  // Overrides every other accelerometer source until cleared (tests, scripted player).
  void SetAcceleration(Vector3 gravity);
  void ClearAcceleration();
  // A real sensor's reading in g and screen axes; replaces the emulation while present.
  void SetSensorAcceleration(Vector3 gravity);
  void ClearSensorAcceleration();
  // Focus loss: keys and buttons let go without key-up edges (no stray Back), touches cancel.
  void ReleaseAll();

  // --- frame (the pump calls these too, so the order of systems does not matter) ---
  void BeginFrame(Engine& engine);
  void ApplyQueued();
  void PollEvents(Engine& engine) override;
  void AfterPhysics(Engine& engine) override;
  // Advances the smoothed axes and the tilt by dt seconds (AfterPhysics does this each frame).
  void Advance(float dt);

  // --- queries ---
  bool GetKey(KeyCode key) const;
  bool GetKeyDown(KeyCode key) const;
  bool GetKeyUp(KeyCode key) const;
  // Escape (or the gamepad's B or Back) was released in this frame.
  bool BackPressed() const { return back_; }
  // "Horizontal" (+ right) and "Vertical" (+ nose down); unknown names read 0 with one error.
  float GetAxis(std::string_view name) const;
  float GetAxisRaw(std::string_view name) const;
  const std::vector<Touch>& Touches() const { return touches_; }
  const Touch* FindTouch(int id) const;
  const std::vector<PointerSample>& PointerSamples() const { return samples_; }
  Vector3 Acceleration() const;
  TiltEmulator& Tilt() { return tilt_; }
  Vector2 MousePosition() const { return mousePosition_; }
  bool GetMouseButton(int button) const;
  float MouseScrollDelta() const { return scroll_; }

 private:
  enum class EventKind {
    Key,
    Pointer,
    MouseButton,
    MouseMove,
    Scroll,
    Stick,
    Accel,
    ClearAccel,
    Sensor,
    ClearSensor,
    ReleaseAll
  };
  struct Event {
    explicit Event(EventKind k) : Kind(k) {}
    EventKind Kind;
    KeyCode Key = KeyCode::None;
    bool Down = false;
    int Id = 0;
    Touch::TouchPhase Phase = Touch::TouchPhase::Began;
    Vector2 Position;
    Vector3 Value;
  };
  struct Axis {
    float KeySmoothed = 0.0f;
  };

  void Apply(const Event& e);
  void ApplyPointer(int id, Touch::TouchPhase phase, Vector2 position, bool isMouse);
  void SetKey(KeyCode key, bool down);
  float KeyAxisRaw(int axis) const;
  float StickAxis(int axis) const;
  int AxisIndex(std::string_view name) const;

  std::vector<Event> queue_;
  int64_t begunFrame_ = -1;

  static constexpr int KeyCount = static_cast<int>(KeyCode::Count);
  std::array<bool, KeyCount> held_{};
  std::array<bool, KeyCount> down_{};
  std::array<bool, KeyCount> up_{};
  bool back_ = false;

  std::vector<Touch> touches_;
  std::vector<PointerSample> samples_;
  Vector2 mousePosition_;
  std::array<bool, 3> mouseButtons_{};
  float scroll_ = 0.0f;

  Vector2 stick_;
  std::array<Axis, 2> axes_{};
  mutable std::set<std::string, std::less<>> unknownAxes_;

  TiltEmulator tilt_;
  std::optional<Vector3> injected_;
  std::optional<Vector3> sensor_;
};

}  // namespace tv
