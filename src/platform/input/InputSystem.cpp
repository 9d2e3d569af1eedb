/*
 * Turns queued input events into one frame's state: held keys and their edges, touches, mouse,
 * axes and a gravity vector. The feeding calls only append to queue_; PollEvents drops the
 * previous frame's edges, deltas and finished touches, then replays the queue through Apply. The
 * left mouse button goes through the same ApplyPointer as fingers, which updates touches_ and logs
 * accepted changes to samples_. After physics, Advance eases the key axes and drives the tilt
 * emulator, which supplies Acceleration when nothing overrides it.
 */
#include "platform/input/InputSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/Mathf.h"

namespace tv {

namespace {
constexpr int Horizontal = 0;
constexpr int Vertical = 1;

int K(KeyCode k) { return static_cast<int>(k); }
// Excludes both None and Count, so a key that passes is a valid index into the held_, down_ and
// up_ arrays.
bool ValidKey(KeyCode k) { return k > KeyCode::None && k < KeyCode::Count; }

float Finite(float v) { return std::isfinite(v) ? v : 0.0f; }

// One non-finite component discards the whole vector, since mixing it with the others would give a
// false direction.
Vector3 SafeGravity(Vector3 g) {
  if (!std::isfinite(g.x) || !std::isfinite(g.y) || !std::isfinite(g.z)) return {0, 0, -1};
  return g;
}

// Keeps the sign of the winner, and a tie goes to a: -0.8 against 0.5 gives -0.8.
float LargerMagnitude(float a, float b) { return std::fabs(a) >= std::fabs(b) ? a : b; }
}  // namespace

// --- feeding ---

void InputSystem::InjectKey(KeyCode key, bool down) {
  Event e(EventKind::Key);
  e.Key = key;
  e.Down = down;
  queue_.push_back(e);
}

void InputSystem::InjectPointer(int id, Touch::TouchPhase phase, Vector2 position) {
  Event e(EventKind::Pointer);
  e.Id = id;
  e.Phase = phase;
  e.Position = position;
  queue_.push_back(e);
}

void InputSystem::InjectMouseButton(int button, bool down, Vector2 position) {
  Event e(EventKind::MouseButton);
  e.Id = button;
  e.Down = down;
  e.Position = position;
  queue_.push_back(e);
}

void InputSystem::InjectMouseMove(Vector2 position) {
  Event e(EventKind::MouseMove);
  e.Position = position;
  queue_.push_back(e);
}

void InputSystem::InjectScroll(float delta) {
  Event e(EventKind::Scroll);
  e.Value.x = delta;
  queue_.push_back(e);
}

void InputSystem::SetGamepadStick(float x, float y) {
  Event e(EventKind::Stick);
  e.Value = {x, y, 0};
  queue_.push_back(e);
}

void InputSystem::SetAcceleration(Vector3 gravity) {
  Event e(EventKind::Accel);
  e.Value = gravity;
  queue_.push_back(e);
}

void InputSystem::ClearAcceleration() { queue_.push_back(Event(EventKind::ClearAccel)); }

void InputSystem::SetSensorAcceleration(Vector3 gravity) {
  Event e(EventKind::Sensor);
  e.Value = gravity;
  queue_.push_back(e);
}

void InputSystem::ClearSensorAcceleration() { queue_.push_back(Event(EventKind::ClearSensor)); }

void InputSystem::ReleaseAll() { queue_.push_back(Event(EventKind::ReleaseAll)); }

// --- frame ---

void InputSystem::BeginFrame(Engine& engine) {
  int64_t frame = engine.GetTime().FrameCount;
  // A second call in the same frame must do nothing, or it would wipe edges already applied.
  // begunFrame_ starts at -1, so frame 0 still gets through.
  if (frame == begunFrame_) return;
  begunFrame_ = frame;
  down_.fill(false);
  up_.fill(false);
  back_ = false;
  scroll_ = 0.0f;
  samples_.clear();
  // A finished touch stays listed through the frame it ended in, so polling code can see the end;
  // it goes here, one frame later.
  std::erase_if(touches_, [](const Touch& t) {
    return t.Phase == Touch::TouchPhase::Ended || t.Phase == Touch::TouchPhase::Canceled;
  });
  for (Touch& t : touches_) {
    t.Phase = Touch::TouchPhase::Stationary;
    t.DeltaPosition = Vector2::Zero();
  }
}

void InputSystem::ApplyQueued() {
  // Applying may not queue more, but take the list first so that it could.
  std::vector<Event> events;
  events.swap(queue_);
  for (const Event& e : events) Apply(e);
}

void InputSystem::PollEvents(Engine& engine) {
  BeginFrame(engine);
  ApplyQueued();
}

void InputSystem::AfterPhysics(Engine& engine) {
  const TimeState& t = engine.GetTime();
  // RealDelta ignores the time scale, and the cap limits a stall: with MaxDelta at 1/3, a 2 s
  // hitch moves the axes by only 1/3 s.
  Advance(std::min(t.RealDelta, t.MaxDelta));
}

void InputSystem::Advance(float dt) {
  // Written as a negation so that a NaN dt is rejected too.
  if (!(dt > 0.0f)) return;
  for (int a = 0; a < 2; ++a) {
    float target = KeyAxisRaw(a);
    float& v = axes_[a].KeySmoothed;
    if (target != 0.0f) {
      // With v at 0.6, target -1, sensitivity 3 and dt 0.1, v drops to 0 and then moves to -0.3 in
      // the same call.
      if (v != 0.0f && (v > 0.0f) != (target > 0.0f)) v = 0.0f;
      v = Mathf::MoveTowards(v, target, AxisSensitivity * dt);
    } else {
      v = Mathf::MoveTowards(v, 0.0f, AxisGravity * dt);
    }
  }
  // Takes the raw axes because the emulator does its own easing; smoothed ones would lag twice.
  tilt_.Update(GetAxisRaw("Horizontal"), GetAxisRaw("Vertical"), dt);
}

void InputSystem::Apply(const Event& e) {
  switch (e.Kind) {
    case EventKind::Key: SetKey(e.Key, e.Down); break;
    case EventKind::Pointer: ApplyPointer(e.Id, e.Phase, e.Position, e.Id == Touch::MouseId); break;
    case EventKind::MouseButton:
      mousePosition_ = e.Position;
      if (e.Id < 0 || e.Id >= static_cast<int>(mouseButtons_.size())) break;
      // Without this, a repeated press would cancel the running mouse touch and start a new one.
      if (mouseButtons_[e.Id] == e.Down) break;
      mouseButtons_[e.Id] = e.Down;
      if (e.Id == 0)
        ApplyPointer(Touch::MouseId, e.Down ? Touch::TouchPhase::Began : Touch::TouchPhase::Ended, e.Position, true);
      break;
    case EventKind::MouseMove:
      mousePosition_ = e.Position;
      if (mouseButtons_[0]) ApplyPointer(Touch::MouseId, Touch::TouchPhase::Moved, e.Position, true);
      break;
    case EventKind::Scroll: scroll_ += Finite(e.Value.x); break;
    case EventKind::Stick:
      // Each axis is clamped on its own, so a diagonal may be longer than 1.
      stick_ = {Mathf::Clamp(Finite(e.Value.x), -1.0f, 1.0f), Mathf::Clamp(Finite(e.Value.y), -1.0f, 1.0f)};
      break;
    case EventKind::Accel: injected_ = SafeGravity(e.Value); break;
    case EventKind::ClearAccel: injected_.reset(); break;
    case EventKind::Sensor: sensor_ = SafeGravity(e.Value); break;
    case EventKind::ClearSensor: sensor_.reset(); break;
    case EventKind::ReleaseAll:
      // Cleared directly instead of through SetKey, which would set up_ and back_. A real release
      // arriving later finds the key already up and is ignored.
      held_.fill(false);
      mouseButtons_.fill(false);
      stick_ = Vector2::Zero();
      for (Touch& t : touches_) {
        if (t.Phase == Touch::TouchPhase::Ended || t.Phase == Touch::TouchPhase::Canceled) continue;
        t.Phase = Touch::TouchPhase::Canceled;
        samples_.push_back({t.Id, Touch::TouchPhase::Canceled, t.Position, t.IsMouse});
      }
      break;
  }
}

void InputSystem::SetKey(KeyCode key, bool down) {
  if (!ValidKey(key)) return;
  int k = K(key);
  if (held_[k] == down) return;  // repeats and duplicate releases carry no edge
  held_[k] = down;
  (down ? down_ : up_)[k] = true;
  if (!down && (key == KeyCode::Escape || key == KeyCode::GamepadB || key == KeyCode::GamepadBack)) back_ = true;
}

void InputSystem::ApplyPointer(int id, Touch::TouchPhase phase, Vector2 position, bool isMouse) {
  using P = Touch::TouchPhase;
  if (!std::isfinite(position.x) || !std::isfinite(position.y)) return;
  auto it = std::find_if(touches_.begin(), touches_.end(), [id](const Touch& t) { return t.Id == id; });
  // An entry can exist without being live, because finished touches remain until the next
  // BeginFrame.
  bool live = it != touches_.end() && it->Phase != P::Ended && it->Phase != P::Canceled;
  switch (phase) {
    case P::Began: {
      if (live) {
        // A press without the release before it: close the old one so the UI drops its capture.
        it->Phase = P::Canceled;
        samples_.push_back({id, P::Canceled, it->Position, it->IsMouse});
      }
      Touch t;
      t.Id = id;
      t.Phase = P::Began;
      t.Position = t.PressPosition = position;
      t.IsMouse = isMouse;
      // Reuses the finished or canceled entry so an id appears only once in touches_. After tap,
      // release and tap in one frame, only the last press is listed here, while samples_ has all
      // three changes.
      if (it != touches_.end())
        *it = t;
      else
        touches_.push_back(t);
      break;
    }
    case P::Moved:
    case P::Stationary:
      if (!live) return;
      if (position == it->Position) return;
      // Sums over the frame: x going 10, 13, 18 gives a delta of 8.
      it->DeltaPosition += position - it->Position;
      it->Position = position;
      // Began outlasts moves in the same frame, so polling code doesn't miss the press.
      if (it->Phase != P::Began) it->Phase = P::Moved;
      phase = P::Moved;
      break;
    case P::Ended:
    case P::Canceled:
      if (!live) return;
      it->DeltaPosition += position - it->Position;
      it->Position = position;
      // Overwrites a Began from the same frame, so a quick tap reads as Ended in touches_ and its
      // press survives only in samples_.
      it->Phase = phase;
      break;
  }
  samples_.push_back({id, phase, position, isMouse});
}

// --- queries ---

bool InputSystem::GetKey(KeyCode key) const { return ValidKey(key) && held_[K(key)]; }
// A key pressed and released within one frame reports both edges, although GetKey is already
// false.
bool InputSystem::GetKeyDown(KeyCode key) const { return ValidKey(key) && down_[K(key)]; }
bool InputSystem::GetKeyUp(KeyCode key) const { return ValidKey(key) && up_[K(key)]; }

bool InputSystem::GetMouseButton(int button) const {
  return button >= 0 && button < static_cast<int>(mouseButtons_.size()) && mouseButtons_[button];
}

// May return a touch that ended this frame. The pointer refers into touches_, so don't keep it
// across frames.
const Touch* InputSystem::FindTouch(int id) const {
  for (const Touch& t : touches_)
    if (t.Id == id) return &t;
  return nullptr;
}

float InputSystem::KeyAxisRaw(int axis) const {
  auto any = [this](KeyCode a, KeyCode b, KeyCode c) { return GetKey(a) || GetKey(b) || GetKey(c); };
  bool plus, minus;
  if (axis == Horizontal) {
    plus = any(KeyCode::RightArrow, KeyCode::D, KeyCode::GamepadDpadRight);
    minus = any(KeyCode::LeftArrow, KeyCode::A, KeyCode::GamepadDpadLeft);
  } else {
    // Forward (up, W) pushes the nose down, as with a control stick.
    plus = any(KeyCode::UpArrow, KeyCode::W, KeyCode::GamepadDpadUp);
    minus = any(KeyCode::DownArrow, KeyCode::S, KeyCode::GamepadDpadDown);
  }
  // Opposite keys held together cancel to 0.
  return (plus ? 1.0f : 0.0f) - (minus ? 1.0f : 0.0f);
}

float InputSystem::StickAxis(int axis) const {
  float v = axis == Horizontal ? stick_.x : stick_.y;
  // The 0.99 cap keeps the divisor below from reaching zero.
  float dead = Mathf::Clamp(StickDeadZone, 0.0f, 0.99f);
  // With a dead zone of 0.15, v = -0.575 gives (0.575 - 0.15) / 0.85 = 0.5, returned as -0.5.
  float m = std::fabs(v);
  if (m <= dead) return 0.0f;
  // Rescaled so the output starts at 0 just outside the dead zone and still reaches 1.
  return std::copysign((m - dead) / (1.0f - dead), v);
}

int InputSystem::AxisIndex(std::string_view name) const {
  if (name == "Horizontal") return Horizontal;
  if (name == "Vertical") return Vertical;
  // Remembers names already reported, so a query repeated each frame logs once.
  if (unknownAxes_.find(name) == unknownAxes_.end()) {
    unknownAxes_.emplace(name);
    Log::Error("Input axis \"" + std::string(name) + "\" is not set up");
  }
  return -1;
}

float InputSystem::GetAxis(std::string_view name) const {
  int a = AxisIndex(name);
  if (a < 0) return 0.0f;
  // The stronger source wins rather than the sum; only the key part is smoothed.
  return Mathf::Clamp(LargerMagnitude(axes_[a].KeySmoothed, StickAxis(a)), -1.0f, 1.0f);
}

float InputSystem::GetAxisRaw(std::string_view name) const {
  int a = AxisIndex(name);
  if (a < 0) return 0.0f;
  return Mathf::Clamp(LargerMagnitude(KeyAxisRaw(a), StickAxis(a)), -1.0f, 1.0f);
}

// Injected beats sensor, which beats emulation. The emulated tilt keeps advancing while
// overridden, so clearing an override shows its current angle.
Vector3 InputSystem::Acceleration() const {
  if (injected_) return *injected_;
  if (sensor_) return *sensor_;
  return tilt_.Gravity();
}

}  // namespace tv
