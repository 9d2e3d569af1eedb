/*
 * Drains SDL's event queue once a frame and turns it into calls on the InputSystem, the Engine,
 * Screen and the pump's callbacks. PollEvents brackets the work: BeginFrame first, then one State
 * handler per event, then ApplyQueued and the screensaver setting. State keeps what must outlive a
 * single event: open gamepads, finger ids, the last stick position and the sleep time-out already
 * applied. Positions are handed on in drawable pixels, the unit Screen holds after a resize.
 * Without an InputSystem the queue is still drained, so window events and quit requests keep
 * working.
 */
#include "platform/app/desktop/DesktopEventPump.h"

#include <SDL.h>

#include <algorithm>
#include <limits>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/app/Screen.h"
#include "platform/core/Log.h"
#include "platform/input/InputSystem.h"
#include "platform/sdl/SdlLog.h"

namespace tv {

namespace {

// Scancodes name physical key positions, so the result does not depend on the keyboard layout. The
// three ranges are mapped by offset, which needs A to Z, Alpha1 to Alpha9 and F1 to F12 to be
// consecutive in KeyCode too: SDL_SCANCODE_C is two past A and gives KeyCode::A + 2. None means
// the key is not passed on.
KeyCode FromScancode(SDL_Scancode s) {
  if (s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_Z)
    return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (s - SDL_SCANCODE_A));
  if (s >= SDL_SCANCODE_1 && s <= SDL_SCANCODE_9)
    return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha1) + (s - SDL_SCANCODE_1));
  if (s >= SDL_SCANCODE_F1 && s <= SDL_SCANCODE_F12)
    return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (s - SDL_SCANCODE_F1));
  switch (s) {
    // SDL places 0 after 9, so it falls outside the 1 to 9 range above.
    case SDL_SCANCODE_0: return KeyCode::Alpha0;
    case SDL_SCANCODE_ESCAPE: return KeyCode::Escape;
    case SDL_SCANCODE_AC_BACK: return KeyCode::Escape;  // a device's own Back key
    case SDL_SCANCODE_RETURN: return KeyCode::Return;
    case SDL_SCANCODE_KP_ENTER: return KeyCode::Return;
    case SDL_SCANCODE_SPACE: return KeyCode::Space;
    case SDL_SCANCODE_TAB: return KeyCode::Tab;
    case SDL_SCANCODE_BACKSPACE: return KeyCode::Backspace;
    case SDL_SCANCODE_LEFT: return KeyCode::LeftArrow;
    case SDL_SCANCODE_RIGHT: return KeyCode::RightArrow;
    case SDL_SCANCODE_UP: return KeyCode::UpArrow;
    case SDL_SCANCODE_DOWN: return KeyCode::DownArrow;
    case SDL_SCANCODE_LSHIFT: return KeyCode::LeftShift;
    case SDL_SCANCODE_RSHIFT: return KeyCode::RightShift;
    case SDL_SCANCODE_LCTRL: return KeyCode::LeftControl;
    case SDL_SCANCODE_RCTRL: return KeyCode::RightControl;
    case SDL_SCANCODE_LALT: return KeyCode::LeftAlt;
    case SDL_SCANCODE_RALT: return KeyCode::RightAlt;
    // Matches the key itself, with or without Shift, so the unshifted "=" key also counts as Plus.
    case SDL_SCANCODE_EQUALS: return KeyCode::Plus;
    case SDL_SCANCODE_KP_PLUS: return KeyCode::Plus;
    case SDL_SCANCODE_MINUS: return KeyCode::Minus;
    case SDL_SCANCODE_KP_MINUS: return KeyCode::Minus;
    default: return KeyCode::None;
  }
}

KeyCode FromButton(int b) {
  switch (b) {
    case SDL_CONTROLLER_BUTTON_A: return KeyCode::GamepadA;
    case SDL_CONTROLLER_BUTTON_B: return KeyCode::GamepadB;
    case SDL_CONTROLLER_BUTTON_X: return KeyCode::GamepadX;
    case SDL_CONTROLLER_BUTTON_Y: return KeyCode::GamepadY;
    case SDL_CONTROLLER_BUTTON_BACK: return KeyCode::GamepadBack;
    case SDL_CONTROLLER_BUTTON_START: return KeyCode::GamepadStart;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return KeyCode::GamepadDpadLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return KeyCode::GamepadDpadRight;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return KeyCode::GamepadDpadUp;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return KeyCode::GamepadDpadDown;
    default: return KeyCode::None;
  }
}

// The clamp matters at one end: -32768 / 32767 is slightly below -1, while 32767 gives exactly 1.
float StickValue(int16_t v) { return std::clamp(static_cast<float>(v) / 32767.0f, -1.0f, 1.0f); }

// Window points to drawable pixels (they differ on high-density screens).
Vector2 ToPixels(Uint32 windowId, float x, float y) {
  SDL_Window* w = SDL_GetWindowFromID(windowId);
  // With the window gone there is no scale to apply, so the point is passed on as it came.
  if (!w) return Vector2(x, y);
  int ww = 0, wh = 0, pw = 0, ph = 0;
  SDL_GetWindowSize(w, &ww, &wh);
  SDL_GL_GetDrawableSize(w, &pw, &ph);
  // Guards the division below and keeps a zero drawable size from collapsing points to 0. Normally
  // an 800 x 600 window with a 1600 x 1200 drawable turns (100, 50) into (200, 100).
  if (ww <= 0 || wh <= 0 || pw <= 0 || ph <= 0) return Vector2(x, y);
  return Vector2(x * pw / ww, y * ph / wh);
}

}  // namespace

// Holds the SDL handles and the state that spans events. The pads and the accelerometer are owned
// here as raw handles; the pump's destructor closes them.
struct DesktopEventPump::State {
  // Bits of the SDL subsystems that this pump started; the destructor quits exactly these.
  Uint32 subsystems = 0;
  // Keyed by instance id, which stays with a pad while it is connected. A device index can shift
  // when other pads come and go.
  std::map<SDL_JoystickID, SDL_GameController*> pads;
  SDL_Sensor* accelerometer = nullptr;
  // SDL finger ids are large and per device; the game sees small ids from 1 up.
  std::map<std::pair<SDL_TouchID, SDL_FingerID>, int> fingers;
  // Axis events bring one axis at a time, so the other one is remembered here.
  Vector2 stick;
  int appliedSleep = std::numeric_limits<int>::min();  // nothing applied yet

  // Looks up the small id of a finger, or gives it the lowest free one when `create` is set. With
  // ids 1, 2 and 3 in use and 2 lifted, the next finger down becomes 2. An unknown finger with
  // `create` off yields -1, which the caller takes as a reason to ignore the event.
  int FingerId(SDL_TouchID device, SDL_FingerID finger, bool create) {
    auto key = std::make_pair(device, finger);
    auto it = fingers.find(key);
    if (it != fingers.end()) return it->second;
    if (!create) return -1;
    int id = 1;
    while (std::any_of(fingers.begin(), fingers.end(), [id](const auto& f) { return f.second == id; })) ++id;
    fingers[key] = id;
    return id;
  }

  // Takes a device index, as the start-up loop and SDL's "added" event supply, and files the pad
  // under its instance id. Joysticks without a controller mapping are passed over.
  void OpenPad(int deviceIndex) {
    if (!SDL_IsGameController(deviceIndex)) return;
    SDL_GameController* pad = SDL_GameControllerOpen(deviceIndex);
    if (!pad) {
      Log::Warning(std::string("Gamepad did not open: ") + SDL_GetError());
      return;
    }
    SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
    if (pads.count(id)) {
      // SDL counts opens of the same controller, so this gives back the extra one and leaves the
      // handle in `pads` valid.
      SDL_GameControllerClose(pad);  // already open (added twice at start-up)
      return;
    }
    pads[id] = pad;
    const char* name = SDL_GameControllerName(pad);
    Log::Info(std::string("Gamepad connected: ") + (name ? name : "unnamed"));
  }

  // One operating-system event each; `input` may be null (nothing to feed).
  void Window(const SDL_WindowEvent& w, Engine& engine, InputSystem* input, const DesktopEventPump& pump);
  void Key(const SDL_KeyboardEvent& k, InputSystem* input, const DesktopEventPump& pump);
  void Mouse(const SDL_Event& e, InputSystem* input);
  void Finger(const SDL_TouchFingerEvent& f, Uint32 type, InputSystem* input);
  void Controller(const SDL_Event& e, InputSystem* input);
  void Sensor(const SDL_SensorEvent& s, InputSystem* input, bool useDeviceSensor);
  void ApplySleepTimeout();

  void OpenAccelerometer() {
    // Sensor support may have failed to start. The loop below then takes the first accelerometer
    // that opens.
    if (!(subsystems & SDL_INIT_SENSOR)) return;
    for (int i = 0; i < SDL_NumSensors() && !accelerometer; ++i)
      if (SDL_SensorGetDeviceType(i) == SDL_SENSOR_ACCEL) accelerometer = SDL_SensorOpen(i);
    if (accelerometer) Log::Info("Accelerometer found; it steers the tilt controls");
  }
};

DesktopEventPump::DesktopEventPump() : state_(std::make_unique<State>()) {
  RouteSdlLog();
  // Each part is optional: a machine without joystick or sensor support still gets events.
  for (Uint32 sub : {static_cast<Uint32>(SDL_INIT_EVENTS), static_cast<Uint32>(SDL_INIT_GAMECONTROLLER),
                     static_cast<Uint32>(SDL_INIT_SENSOR)}) {
    if (SDL_InitSubSystem(sub) == 0)
      state_->subsystems |= sub;
    else
      Log::Warning(std::string("SDL input subsystem unavailable: ") + SDL_GetError());
  }
  // Without the event subsystem nothing could be read, so no device is opened and Screen's
  // orientation stays untouched.
  if (!Ready()) return;
  // Opens pads that are already plugged in. SDL also queues an "added" event for them, which
  // OpenPad recognises by the instance id.
  if (state_->subsystems & SDL_INIT_GAMECONTROLLER)
    for (int i = 0; i < SDL_NumJoysticks(); ++i) state_->OpenPad(i);
  state_->OpenAccelerometer();
  // The desktop is a phone held in landscape, home button on the right.
  Screen::SetOrientation(ScreenOrientation::LandscapeLeft);
}

// Handles are closed before their subsystems quit, and the subsystems go in the reverse of their
// start order.
DesktopEventPump::~DesktopEventPump() {
  for (auto& [id, pad] : state_->pads) SDL_GameControllerClose(pad);
  if (state_->accelerometer) SDL_SensorClose(state_->accelerometer);
  for (Uint32 sub : {static_cast<Uint32>(SDL_INIT_SENSOR), static_cast<Uint32>(SDL_INIT_GAMECONTROLLER),
                     static_cast<Uint32>(SDL_INIT_EVENTS)})
    if (state_->subsystems & sub) SDL_QuitSubSystem(sub);
}

bool DesktopEventPump::Ready() const { return (state_->subsystems & SDL_INIT_EVENTS) != 0; }
int DesktopEventPump::ConnectedGamepads() const { return static_cast<int>(state_->pads.size()); }

void DesktopEventPump::PollEvents(Engine& engine) {
  if (!Ready()) return;
  InputSystem* input = engine.GetSystem<InputSystem>();
  // Must precede the injections below, as ApplyQueued must follow them; both run once a frame even
  // when no event is waiting.
  if (input) input->BeginFrame(engine);
  State& st = *state_;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT: engine.RequestQuit(); break;
      case SDL_WINDOWEVENT: st.Window(e.window, engine, input, *this); break;
      case SDL_KEYDOWN:
      case SDL_KEYUP: st.Key(e.key, input, *this); break;
      case SDL_MOUSEMOTION:
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
      case SDL_MOUSEWHEEL: st.Mouse(e, input); break;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: st.Finger(e.tfinger, e.type, input); break;
      case SDL_CONTROLLERDEVICEADDED:
      case SDL_CONTROLLERDEVICEREMOVED:
      case SDL_CONTROLLERAXISMOTION:
      case SDL_CONTROLLERBUTTONDOWN:
      case SDL_CONTROLLERBUTTONUP: st.Controller(e, input); break;
      case SDL_SENSORUPDATE: st.Sensor(e.sensor, input, UseDeviceSensor); break;
      default: break;
    }
  }
  if (input) input->ApplyQueued();
  st.ApplySleepTimeout();
}

void DesktopEventPump::State::Window(const SDL_WindowEvent& w, Engine& engine, InputSystem* input,
                                     const DesktopEventPump& pump) {
  switch (w.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED: engine.SetFocus(true); break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      // Keys released while away would never arrive; let go of everything now.
      if (input) input->ReleaseAll();
      // A finger still resting on the screen has no id after this, so its later motion and lift
      // are ignored until it touches down anew.
      fingers.clear();
      engine.SetFocus(false);
      break;
    case SDL_WINDOWEVENT_CLOSE: engine.RequestQuit(); break;
    case SDL_WINDOWEVENT_SIZE_CHANGED: {
      int width = w.data1, height = w.data2;
      // The event carries window points, but Screen and OnResize work in pixels. The points remain
      // as a fallback when the window is not found or its drawable has no size.
      if (SDL_Window* win = SDL_GetWindowFromID(w.windowID)) SDL_GL_GetDrawableSize(win, &width, &height);
      if (width <= 0 || height <= 0) {
        width = w.data1;
        height = w.data2;
      }
      // A size of zero leaves Screen at its last usable value. Screen is updated before the
      // callback, so OnResize can already read the new size.
      if (width > 0 && height > 0) {
        Screen::SetSize(width, height);
        if (pump.OnResize) pump.OnResize(width, height);
      }
      break;
    }
    default: break;
  }
}

void DesktopEventPump::State::Key(const SDL_KeyboardEvent& k, InputSystem* input, const DesktopEventPump& pump) {
  // Auto-repeat is dropped, so a held key gives one press and one release.
  if (k.repeat) return;
  bool down = k.type == SDL_KEYDOWN;
  // Handled ahead of the `input` check, so it works without an InputSystem. F11 is not swallowed:
  // it also goes on to the game as a key.
  if (down && k.keysym.scancode == SDL_SCANCODE_F11) {
    if (pump.OnToggleFullscreen)
      pump.OnToggleFullscreen();
    else
      Screen::SetFullScreen(!Screen::FullScreen());
  }
  KeyCode code = FromScancode(k.keysym.scancode);
  if (input && code != KeyCode::None) input->InjectKey(code, down);
}

void DesktopEventPump::State::Mouse(const SDL_Event& e, InputSystem* input) {
  if (!input) return;
  // Fingers arrive as fingers, not as the mouse SDL emulates from them.
  switch (e.type) {
    case SDL_MOUSEMOTION:
      if (e.motion.which != SDL_TOUCH_MOUSEID)
        input->InjectMouseMove(ToPixels(e.motion.windowID, e.motion.x, e.motion.y));
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (e.button.which == SDL_TOUCH_MOUSEID) break;
      // Button numbers for the game are left 0, right 1 and middle 2; others become -1 and are
      // dropped.
      int button = e.button.button == SDL_BUTTON_LEFT     ? 0
                   : e.button.button == SDL_BUTTON_RIGHT  ? 1
                   : e.button.button == SDL_BUTTON_MIDDLE ? 2
                                                          : -1;
      if (button >= 0)
        input->InjectMouseButton(button, e.type == SDL_MOUSEBUTTONDOWN,
                                 ToPixels(e.button.windowID, e.button.x, e.button.y));
      break;
    }
    case SDL_MOUSEWHEEL:
      if (e.wheel.which != SDL_TOUCH_MOUSEID)
        input->InjectScroll(static_cast<float>(e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y));
      break;
    default: break;
  }
}

void DesktopEventPump::State::Finger(const SDL_TouchFingerEvent& f, Uint32 type, InputSystem* input) {
  // Finger positions are fractions of the window.
  Vector2 p(f.x * Screen::Width(), f.y * Screen::Height());
  bool began = type == SDL_FINGERDOWN;
  // Only a touch-down may create an id. Motion or a lift from a finger unknown here gives -1 and
  // ends below.
  int id = FingerId(f.touchId, f.fingerId, began);
  if (id < 0 || !input) return;
  Touch::TouchPhase phase = began                  ? Touch::TouchPhase::Began
                            : type == SDL_FINGERUP ? Touch::TouchPhase::Ended
                                                   : Touch::TouchPhase::Moved;
  input->InjectPointer(id, phase, p);
  // Released after the pointer call, which still needs the id; from here on a new finger may take
  // it.
  if (type == SDL_FINGERUP) fingers.erase({f.touchId, f.fingerId});
}

void DesktopEventPump::State::Controller(const SDL_Event& e, InputSystem* input) {
  switch (e.type) {
    case SDL_CONTROLLERDEVICEADDED: OpenPad(e.cdevice.which); break;
    case SDL_CONTROLLERDEVICEREMOVED: {
      // In a "removed" event `which` is an instance id, the key of `pads`, whereas the "added"
      // event above carries a device index.
      auto it = pads.find(e.cdevice.which);
      if (it != pads.end()) {
        SDL_GameControllerClose(it->second);
        pads.erase(it);
        Log::Info("Gamepad disconnected");
      }
      // A pad pulled out with its stick pushed sends no centring event, so the stick is reset
      // here. The position is shared by the connected pads, and the removal of one centres it for
      // them all until the next axis event.
      stick = Vector2::Zero();
      if (input) input->SetGamepadStick(0, 0);
      break;
    }
    case SDL_CONTROLLERAXISMOTION:
      if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX)
        stick.x = StickValue(e.caxis.value);
      else if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY)
        stick.y = -StickValue(e.caxis.value);  // SDL: + is down
      else
        break;
      if (input) input->SetGamepadStick(stick.x, stick.y);
      break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      KeyCode k = FromButton(e.cbutton.button);
      if (input && k != KeyCode::None) input->InjectKey(k, e.type == SDL_CONTROLLERBUTTONDOWN);
      break;
    }
    default: break;
  }
}

void DesktopEventPump::State::Sensor(const SDL_SensorEvent& s, InputSystem* input, bool useDeviceSensor) {
  if (!input || !useDeviceSensor || !accelerometer) return;
  // Other sensors may report through the same event type.
  if (s.which != SDL_SensorGetInstanceID(accelerometer)) return;
  // SDL reports the push against gravity in the device's portrait axes (x right, y top, z toward
  // the user); the game wants gravity itself in the landscape screen's axes.
  float gx = -s.data[0] / SDL_STANDARD_GRAVITY;
  float gy = -s.data[1] / SDL_STANDARD_GRAVITY;
  float gz = -s.data[2] / SDL_STANDARD_GRAVITY;
  // Check for LandscapeLeft: with the device's right edge up, x reads about +9.8, so gx is -1 and
  // the result is (0, -1, 0), straight down the screen. LandscapeRight is the same device turned
  // by half a circle, hence both signs swapped. Lying flat, z reads +9.8 and either case gives (0,
  // 0, -1).
  Vector3 g = Screen::Orientation() == ScreenOrientation::LandscapeRight ? Vector3(gy, -gx, gz) : Vector3(-gy, gx, gz);
  input->SetSensorAcceleration(g);
}

// A desktop has no sleep timer of its own; "never sleep" keeps the screensaver away.
void DesktopEventPump::State::ApplySleepTimeout() {
  // Calls SDL when the value changes, not each frame. The first call gets past this test because
  // appliedSleep starts at the lowest int.
  if (Screen::SleepTimeout() == appliedSleep) return;
  appliedSleep = Screen::SleepTimeout();
  if (appliedSleep == Screen::NeverSleep)
    SDL_DisableScreenSaver();
  else
    SDL_EnableScreenSaver();
}

}  // namespace tv
