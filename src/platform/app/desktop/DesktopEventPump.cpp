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

KeyCode FromScancode(SDL_Scancode s) {
  if (s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_Z)
    return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (s - SDL_SCANCODE_A));
  if (s >= SDL_SCANCODE_1 && s <= SDL_SCANCODE_9)
    return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha1) + (s - SDL_SCANCODE_1));
  if (s >= SDL_SCANCODE_F1 && s <= SDL_SCANCODE_F12)
    return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (s - SDL_SCANCODE_F1));
  switch (s) {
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

float StickValue(int16_t v) { return std::clamp(static_cast<float>(v) / 32767.0f, -1.0f, 1.0f); }

}  // namespace

struct DesktopEventPump::State {
  Uint32 subsystems = 0;
  std::map<SDL_JoystickID, SDL_GameController*> pads;
  SDL_Sensor* accelerometer = nullptr;
  // SDL finger ids are large and per device; the game sees small ids from 1 up.
  std::map<std::pair<SDL_TouchID, SDL_FingerID>, int> fingers;
  Vector2 stick;
  int appliedSleep = std::numeric_limits<int>::min();  // nothing applied yet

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

  void OpenPad(int deviceIndex) {
    if (!SDL_IsGameController(deviceIndex)) return;
    SDL_GameController* pad = SDL_GameControllerOpen(deviceIndex);
    if (!pad) {
      Log::Warning(std::string("Gamepad did not open: ") + SDL_GetError());
      return;
    }
    SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
    if (pads.count(id)) {
      SDL_GameControllerClose(pad);  // already open (added twice at start-up)
      return;
    }
    pads[id] = pad;
    const char* name = SDL_GameControllerName(pad);
    Log::Info(std::string("Gamepad connected: ") + (name ? name : "unnamed"));
  }

  void OpenAccelerometer() {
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
  if (!Ready()) return;
  if (state_->subsystems & SDL_INIT_GAMECONTROLLER)
    for (int i = 0; i < SDL_NumJoysticks(); ++i) state_->OpenPad(i);
  state_->OpenAccelerometer();
  // The desktop is a phone held in landscape, home button on the right.
  Screen::SetOrientation(ScreenOrientation::LandscapeLeft);
}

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
  if (input) input->BeginFrame(engine);
  State& st = *state_;

  // Window points to drawable pixels (they differ on high-density screens).
  auto toPixels = [](Uint32 windowId, float x, float y) {
    SDL_Window* w = SDL_GetWindowFromID(windowId);
    if (!w) return Vector2(x, y);
    int ww = 0, wh = 0, pw = 0, ph = 0;
    SDL_GetWindowSize(w, &ww, &wh);
    SDL_GL_GetDrawableSize(w, &pw, &ph);
    if (ww <= 0 || wh <= 0 || pw <= 0 || ph <= 0) return Vector2(x, y);
    return Vector2(x * pw / ww, y * ph / wh);
  };

  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT: engine.RequestQuit(); break;
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_FOCUS_GAINED: engine.SetFocus(true); break;
          case SDL_WINDOWEVENT_FOCUS_LOST:
            // Keys released while away would never arrive; let go of everything now.
            if (input) input->ReleaseAll();
            st.fingers.clear();
            engine.SetFocus(false);
            break;
          case SDL_WINDOWEVENT_CLOSE: engine.RequestQuit(); break;
          case SDL_WINDOWEVENT_SIZE_CHANGED: {
            int w = e.window.data1, h = e.window.data2;
            if (SDL_Window* win = SDL_GetWindowFromID(e.window.windowID)) SDL_GL_GetDrawableSize(win, &w, &h);
            if (w <= 0 || h <= 0) {
              w = e.window.data1;
              h = e.window.data2;
            }
            if (w > 0 && h > 0) {
              Screen::SetSize(w, h);
              if (OnResize) OnResize(w, h);
            }
            break;
          }
          default: break;
        }
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        if (e.key.repeat) break;
        bool down = e.type == SDL_KEYDOWN;
        if (down && e.key.keysym.scancode == SDL_SCANCODE_F11) {
          if (OnToggleFullscreen)
            OnToggleFullscreen();
          else
            Screen::SetFullScreen(!Screen::FullScreen());
        }
        KeyCode k = FromScancode(e.key.keysym.scancode);
        if (input && k != KeyCode::None) input->InjectKey(k, down);
        break;
      }
      case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) break;  // fingers arrive as fingers
        if (input) input->InjectMouseMove(toPixels(e.motion.windowID, e.motion.x, e.motion.y));
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        if (e.button.which == SDL_TOUCH_MOUSEID) break;
        int button = e.button.button == SDL_BUTTON_LEFT     ? 0
                     : e.button.button == SDL_BUTTON_RIGHT  ? 1
                     : e.button.button == SDL_BUTTON_MIDDLE ? 2
                                                            : -1;
        if (input && button >= 0)
          input->InjectMouseButton(button, e.type == SDL_MOUSEBUTTONDOWN,
                                   toPixels(e.button.windowID, e.button.x, e.button.y));
        break;
      }
      case SDL_MOUSEWHEEL:
        if (input && e.wheel.which != SDL_TOUCH_MOUSEID)
          input->InjectScroll(static_cast<float>(e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y));
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        // Finger positions are fractions of the window.
        Vector2 p(e.tfinger.x * Screen::Width(), e.tfinger.y * Screen::Height());
        bool began = e.type == SDL_FINGERDOWN;
        int id = st.FingerId(e.tfinger.touchId, e.tfinger.fingerId, began);
        if (id < 0 || !input) break;
        Touch::TouchPhase phase = began                    ? Touch::TouchPhase::Began
                                  : e.type == SDL_FINGERUP ? Touch::TouchPhase::Ended
                                                           : Touch::TouchPhase::Moved;
        input->InjectPointer(id, phase, p);
        if (e.type == SDL_FINGERUP) st.fingers.erase({e.tfinger.touchId, e.tfinger.fingerId});
        break;
      }
      case SDL_CONTROLLERDEVICEADDED: st.OpenPad(e.cdevice.which); break;
      case SDL_CONTROLLERDEVICEREMOVED: {
        auto it = st.pads.find(e.cdevice.which);
        if (it != st.pads.end()) {
          SDL_GameControllerClose(it->second);
          st.pads.erase(it);
          Log::Info("Gamepad disconnected");
        }
        st.stick = Vector2::Zero();
        if (input) input->SetGamepadStick(0, 0);
        break;
      }
      case SDL_CONTROLLERAXISMOTION:
        if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX)
          st.stick.x = StickValue(e.caxis.value);
        else if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY)
          st.stick.y = -StickValue(e.caxis.value);  // SDL: + is down
        else
          break;
        if (input) input->SetGamepadStick(st.stick.x, st.stick.y);
        break;
      case SDL_CONTROLLERBUTTONDOWN:
      case SDL_CONTROLLERBUTTONUP: {
        KeyCode k = FromButton(e.cbutton.button);
        if (input && k != KeyCode::None) input->InjectKey(k, e.type == SDL_CONTROLLERBUTTONDOWN);
        break;
      }
      case SDL_SENSORUPDATE: {
        if (!input || !UseDeviceSensor || !st.accelerometer) break;
        if (e.sensor.which != SDL_SensorGetInstanceID(st.accelerometer)) break;
        // SDL reports the push against gravity in the device's portrait axes (x right, y top,
        // z toward the user); the game wants gravity itself in the landscape screen's axes.
        float gx = -e.sensor.data[0] / SDL_STANDARD_GRAVITY;
        float gy = -e.sensor.data[1] / SDL_STANDARD_GRAVITY;
        float gz = -e.sensor.data[2] / SDL_STANDARD_GRAVITY;
        Vector3 g =
            Screen::Orientation() == ScreenOrientation::LandscapeRight ? Vector3(gy, -gx, gz) : Vector3(-gy, gx, gz);
        input->SetSensorAcceleration(g);
        break;
      }
      default: break;
    }
  }
  if (input) input->ApplyQueued();

  // A desktop has no sleep timer of its own; "never sleep" keeps the screensaver away.
  if (Screen::SleepTimeout() != st.appliedSleep) {
    st.appliedSleep = Screen::SleepTimeout();
    if (st.appliedSleep == Screen::NeverSleep)
      SDL_DisableScreenSaver();
    else
      SDL_EnableScreenSaver();
  }
}

}  // namespace tv
