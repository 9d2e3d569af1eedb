#include <gtest/gtest.h>

#include <string>

#include "app/TestFlight.h"
#include "content/scene/HudTargets.h"
#include "flight/FlightManager.h"
#include "missions/LevelManager.h"
#include "platform/app/Screen.h"
#include "platform/core/Log.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"
#include "roster/PlaneManager.h"
#include "shell/GameManager.h"
#include "support/GameHarness.h"
#include "tutorial/TutorialManager.h"
#include "ui/MenuScreenManager.h"
#include "ui/MessagePopupHandler.h"
#include "views/HudCheck.h"

using namespace tv;

namespace {

// The display as a flight shows it: aircraft `id` on the runway, the display open, the window at
// the given size and the control mode chosen.
class HudLayout : public testing::Test {
 protected:
  void SetUp() override {
    Log::SetEcho(false);
    ASSERT_TRUE(game.Start());
  }
  void TearDown() override {
    Screen::SetSize(1280, 720);
    Log::SetEcho(true);
  }
  void Fly(int id, int w, int h, ControlModes mode) {
    Screen::SetSize(w, h);
    PlaneManager::Instance->SelectPlane(id, true);
    PlaneManager::Instance->CurrentPlane = id;
    if (MessagePopupHandler* popup = MessagePopupHandler::Instance; popup && popup->IsShowing()) popup->Close();
    const auto& airports = game.Content().Airports;
    if (!airports.empty() && !airports.front().Runways.empty()) {
      TestFlight::Pose start = TestFlight::RunwayStart(airports.front().Runways.front());
      FlightManager::Instance->StartPosition = start.Position;
      FlightManager::Instance->StartRotation = start.Rotation;
    }
    // Screens slide: the display is opened once the menus rest and looked at once it has come in.
    MenuScreenManager* screens = MenuScreenManager::Instance;
    for (int i = 0; i < 120 && screens->IsTransitioning(); ++i) game.Step(1);
    screens->OpenScreen(MenuScreenManager::ScreenNames::Ingame, true);
    LevelManager::Instance->SetLevelState(LevelManager::PlayerLevelStates::Ingame);
    FlightManager::Instance->StartLevel();
    GameManager::Instance->SetControlMethod(mode);
    game.Step(3);
    for (int i = 0; i < 120 && screens->IsTransitioning(); ++i) game.Step(1);
  }
  std::vector<const Transform*> Roots() {
    GameObject* screen =
        MenuScreenManager::Instance->ScreenObjects[static_cast<size_t>(MenuScreenManager::ScreenNames::Ingame)].Get();
    return {&screen->GetTransform(), &GameManager::Instance->JoystickObject->GetTransform()};
  }
  GameHarness game;
};

}  // namespace

// No two tappable controls overlap, each takes a thumb, and all are on screen: at 16:9, 20:9 and
// 4:3, with the stick and with tilt, on a single, a twin and a water bomber (its lever shown).
TEST_F(HudLayout, ControlsFitEveryScreenAndNeverOverlap) {
  struct Size {
    int w, h;
  };
  for (const Size& s : {Size{1280, 720}, Size{2400, 1080}, Size{1024, 768}}) {
    for (ControlModes mode : {ControlModes::Buttons, ControlModes::Accelerometer}) {
      for (int aircraft : {0, 1, 2}) {
        SCOPED_TRACE(testing::Message() << s.w << "x" << s.h << " mode " << static_cast<int>(mode) << " aircraft "
                                        << aircraft);
        Fly(aircraft, s.w, s.h, mode);
        const auto roots = Roots();
        const auto controls = HudCheck::TappableControls(roots);
        EXPECT_GE(controls.size(), 9u);
        for (const std::string& f : HudCheck::LayoutFaults(controls, HudChecker::MinControlSize, *roots.front()))
          ADD_FAILURE() << f;
        bool stick = false;
        for (const auto& c : controls) stick |= c.Name == "Joystick Background";
        EXPECT_EQ(stick, mode == ControlModes::Buttons);
      }
    }
  }
}

TEST_F(HudLayout, EveryTutorialAnchorHasItsWidget) {
  Fly(1, 1280, 720, ControlModes::Buttons);
  for (const HudTarget& t : TutorialHudTargets()) {
    GameObject* o = game.GetEngine().GetScene().FindIncludingInactive(t.Object);
    ASSERT_NE(o, nullptr) << t.Type << " -> " << t.Object;
    EXPECT_NE(o->GetComponent<Widget>(), nullptr) << t.Type << " -> " << t.Object;
  }
}

// A crash shows the respawn button over the middle of the screen; it must not land on a control.
TEST_F(HudLayout, TheRespawnButtonFindsRoomAfterACrash) {
  for (int aircraft : {0, 7}) {
    Fly(aircraft, 1024, 768, ControlModes::Buttons);
    FlightManager::Instance->OnCrashed(FlightManager::CrashTypes::Other);
    game.Step(5);
    const auto roots = Roots();
    const auto controls = HudCheck::TappableControls(roots);
    bool respawn = false;
    for (const auto& c : controls) respawn |= c.Name == "Respawn Button";
    EXPECT_TRUE(respawn);
    for (const std::string& f : HudCheck::LayoutFaults(controls, HudChecker::MinControlSize, *roots.front()))
      ADD_FAILURE() << f;
  }
}

// A lesson waiting for a tap darkens the screen and catches a tap anywhere: it stands in front of
// the controls while it is up, so it is no control overlapping them; the controls still count.
TEST_F(HudLayout, ALessonsTapCatcherIsNoControlBesideTheOthers) {
  Fly(0, 1280, 720, ControlModes::Buttons);
  GameObject* dark = TutorialManager::Instance->DarkBackground.Get();
  ASSERT_NE(dark, nullptr);
  dark->SetActive(true);
  game.Step(1);
  ASSERT_NE(game.GetEngine().GetScene().Find("Tutorial Tap Area"), nullptr) << "the catcher is up";
  const auto roots = Roots();
  const auto controls = HudCheck::TappableControls(roots);
  EXPECT_GE(controls.size(), 9u);
  for (const auto& c : controls) EXPECT_NE(c.Name, "Tutorial Tap Area");
  for (const std::string& f : HudCheck::LayoutFaults(controls, HudChecker::MinControlSize, *roots.front()))
    ADD_FAILURE() << f;
}
