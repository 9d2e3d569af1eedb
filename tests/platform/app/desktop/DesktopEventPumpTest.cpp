/*
 * Feeds hand-made SDL events to DesktopEventPump and checks what arrives in Input, Screen and
 * Engine. Each test pushes events into SDL's queue, steps the headless driver once so the pump
 * drains them, and reads the resulting state. SDL's video subsystem is started once for the whole
 * suite, while the engine and its systems are new for each test. The static Screen state and the
 * SDL queue outlive a test, so the fixture's constructor resets both.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/app/Screen.h"
#include "platform/app/desktop/DesktopEventPump.h"
#include "platform/input/Input.h"
#include "platform/input/InputSystem.h"

namespace tv {
namespace {

// The pump on SDL's dummy video driver, fed with events pushed into SDL's own queue.
struct PumpFixture : ::testing::Test {
  static void SetUpTestSuite() {
    // SDL reads this variable when the video subsystem starts, so it has to be set first; the
    // dummy driver needs no display.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  }
  static void TearDownTestSuite() { SDL_QuitSubSystem(SDL_INIT_VIDEO); }

  Engine engine;
  // The engine takes ownership and the references stay for the tests to use. Members are built in
  // the order declared, so engine must stay above everything that uses it.
  InputSystem& input = engine.AddSystem(std::make_unique<InputSystem>());
  DesktopEventPump& pump = engine.AddSystem(std::make_unique<DesktopEventPump>());
  HeadlessDriver driver{engine};

  PumpFixture() {
    Screen::Reset();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  }

  // SDL copies the event into its queue, so a local may be passed. The result is 1 when it was
  // added and 0 when a filter dropped it. A failed assertion leaves only this helper, not the test
  // that called it.
  static void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
  static void Key(SDL_Scancode s, bool down, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = s;
    e.key.repeat = repeat;
    Push(e);
  }
  static void WindowEvent(Uint8 which, int a = 0, int b = 0) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = which;
    e.window.data1 = a;
    e.window.data2 = b;
    Push(e);
  }
  // SDL gives finger positions as fractions of the window, from 0 to 1, not as pixels.
  static void Finger(Uint32 type, SDL_FingerID f, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 7;
    e.tfinger.fingerId = f;
    e.tfinger.x = x;
    e.tfinger.y = y;
    Push(e);
  }
};

TEST_F(PumpFixture, KeysReachInputAndEscapeReleaseIsBack) {
  ASSERT_TRUE(pump.Ready());
  EXPECT_EQ(Screen::Orientation(), ScreenOrientation::LandscapeLeft);
  Key(SDL_SCANCODE_D, true);
  Key(SDL_SCANCODE_ESCAPE, true);
  driver.Step();
  EXPECT_TRUE(Input::GetKey(KeyCode::D));
  EXPECT_EQ(Input::GetAxisRaw("Horizontal"), 1.0f);
  EXPECT_FALSE(Input::BackPressed());
  Key(SDL_SCANCODE_ESCAPE, true, true);  // auto-repeat is no new press
  Key(SDL_SCANCODE_ESCAPE, false);
  driver.Step();
  // Back is reported when Escape is released; the frame in which it was pressed had to show
  // nothing.
  EXPECT_TRUE(Input::BackPressed());
  EXPECT_FALSE(Input::GetKeyDown(KeyCode::Escape));
}

TEST_F(PumpFixture, WindowEventsDriveFocusQuitResizeAndFullscreen) {
  int resized = 0, toggles = 0;
  // Packs both sizes into one number, so 800 by 600 becomes 800 * 10000 + 600 = 8000600 and a
  // single check covers both arguments and the call itself.
  pump.OnResize = [&](int w, int h) { resized = w * 10000 + h; };
  pump.OnToggleFullscreen = [&] { ++toggles; };

  // The press and the focus loss fall in the same frame, so the order within the queue matters:
  // the key must end up released.
  Key(SDL_SCANCODE_RIGHT, true);
  WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  WindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 800, 600);
  Key(SDL_SCANCODE_F11, true);
  driver.Step();
  EXPECT_FALSE(engine.HasFocus());
  EXPECT_FALSE(Input::GetKey(KeyCode::RightArrow)) << "focus loss lets go of held keys";
  EXPECT_EQ(Screen::Width(), 800);
  EXPECT_EQ(Screen::Height(), 600);
  EXPECT_EQ(resized, 8000600);
  EXPECT_EQ(toggles, 1);
  EXPECT_FALSE(engine.QuitRequested());

  WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
  WindowEvent(SDL_WINDOWEVENT_CLOSE);
  driver.Step();
  EXPECT_TRUE(engine.HasFocus());
  EXPECT_TRUE(engine.QuitRequested());
}

TEST_F(PumpFixture, FingersGetSmallSeparateIdsAndTheMouseIsTouchZero) {
  // Makes the fractions easy to follow: 0.1 of 1000 is 100 and 0.8 of 500 is 400, with y not
  // flipped.
  Screen::SetSize(1000, 500);
  Finger(SDL_FINGERDOWN, 9001, 0.1f, 0.8f);
  Finger(SDL_FINGERDOWN, 9002, 0.9f, 0.8f);
  SDL_Event m{};
  m.type = SDL_MOUSEBUTTONDOWN;
  m.button.button = SDL_BUTTON_LEFT;
  m.button.x = 40;
  m.button.y = 50;
  Push(m);
  driver.Step();
  ASSERT_EQ(Input::TouchCount(), 3);
  const Touch* a = input.FindTouch(1);
  const Touch* b = input.FindTouch(2);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->Position, Vector2(100, 400));
  EXPECT_EQ(b->Position, Vector2(900, 400));
  EXPECT_EQ(input.FindTouch(Touch::MouseId)->Position, Vector2(40, 50));

  // Frees id 1 while finger 9002 keeps id 2, so the finger that comes next must get 1 and not 3.
  Finger(SDL_FINGERUP, 9001, 0.1f, 0.7f);
  Finger(SDL_FINGERMOTION, 9002, 0.8f, 0.8f);
  driver.Step();
  EXPECT_EQ(input.FindTouch(1)->Phase, Touch::TouchPhase::Ended);
  EXPECT_EQ(input.FindTouch(2)->Phase, Touch::TouchPhase::Moved);
  // A new finger reuses the free id.
  Finger(SDL_FINGERDOWN, 9003, 0.5f, 0.5f);
  driver.Step();
  EXPECT_EQ(input.FindTouch(1)->Phase, Touch::TouchPhase::Began);
}

TEST_F(PumpFixture, GamepadStickAndButtons) {
  SDL_Event e{};
  e.type = SDL_CONTROLLERAXISMOTION;
  e.caxis.axis = SDL_CONTROLLER_AXIS_LEFTY;
  // SDL's stick axis is negative towards the front, and the game's Vertical axis is expected at
  // +1, so the sign is turned round on the way.
  e.caxis.value = -32767;  // pushed forward
  Push(e);
  SDL_Event b{};
  b.type = SDL_CONTROLLERBUTTONDOWN;
  b.cbutton.button = SDL_CONTROLLER_BUTTON_B;
  Push(b);
  driver.Step();
  EXPECT_EQ(Input::GetAxisRaw("Vertical"), 1.0f) << "forward is nose down";
  // The button follows the same rule as Escape and counts as back on release.
  b.type = SDL_CONTROLLERBUTTONUP;
  Push(b);
  driver.Step();
  EXPECT_TRUE(Input::BackPressed());
}

}  // namespace
}  // namespace tv
