/*
 * Flies a level through the cockpit's buttons, throttle lever and stick, and taps away what covers
 * the screen. Step runs once per frame and returns true when the flight is over. Until then it
 * first deals with taps, then waits for the head-up display, and only then creates the
 * MissionPilot and updates it.
 */
#include "app/PlayerPilot.h"

#include "autopilot/MissionPilot.h"
#include "flight/FlightManager.h"
#include "flight/InputManager.h"
#include "flight/ThrottleStateHandler.h"
#include "missions/LevelManager.h"
#include "platform/input/InputSystem.h"
#include "platform/loop/Time.h"
#include "platform/scene/Transform.h"
#include "platform/widgets/ScrollBar.h"
#include "platform/widgets/UiRoot.h"
#include "platform/widgets/Widget.h"
#include "ui/MenuButtonHandler.h"
#include "ui/MenuScreenManager.h"
#include "ui/MessagePopupHandler.h"

namespace tv {

namespace {
using BA = MenuButtonHandler::ButtonAction;
using States = LevelManager::PlayerLevelStates;
// Press and release must carry the same pointer number to count as one tap.
constexpr int kPointer = 2;

// Searches depth first and does not test `under` itself. An inactive object of that name is passed
// over, so it cannot hide an active one found later.
GameObject* FindActive(GameObject* under, const std::string& name) {
  if (!under) return nullptr;
  for (Transform* child : under->GetTransform().Children()) {
    GameObject& c = child->GetGameObject();
    if (c.Name() == name && c.ActiveInHierarchy()) return &c;
    if (GameObject* found = FindActive(&c, name)) return found;
  }
  return nullptr;
}

GameObject* ScreenObject(MenuScreenManager::ScreenNames s) {
  MenuScreenManager* screens = MenuScreenManager::Instance;
  // The screen's enum value is its index in ScreenObjects; a list too short for it gives null.
  const size_t i = static_cast<size_t>(s);
  return screens && i < screens->ScreenObjects.size() ? screens->ScreenObjects[i].Get() : nullptr;
}

// The cockpit's buttons act on the press, some again on the release.
void PressCockpit(BA action) {
  GameObject* hud = ScreenObject(MenuScreenManager::ScreenNames::Ingame);
  for (MenuButtonHandler* b :
       hud ? hud->GetComponentsInChildren<MenuButtonHandler>() : std::vector<MenuButtonHandler*>{})
    if (b->CurrentButtonAction == action) {
      b->OnPress(true);
      b->OnPress(false);
      // Stops at the first match, since pressing a second button with the same toggle could undo
      // the first.
      return;
    }
}

// The hands capture nothing and look their targets up on each call, so they hold no pointers that
// could go stale between frames.
Autopilot::Controls Hands() {
  Autopilot::Controls c;
  c.PressEngine = [] { PressCockpit(BA::EngineToggle); };
  c.PressGear = [] { PressCockpit(BA::LandingGearToggle); };
  c.SetThrottle = [](float v) {
    ThrottleStateHandler* levers = ThrottleStateHandler::Instance;
    if (ScrollBar* middle = levers ? levers->MiddleThrottle.Get() : nullptr) middle->SetValue(v);
  };
  c.SetStick = [](float x, float y) {
    if (InputManager* stick = InputManager::Instance) {
      stick->SetAxis("Horizontal", x);
      stick->SetAxis("Vertical", y);
    }
  };
  return c;
}
}  // namespace

PlayerPilot::PlayerPilot(InputSystem& input) : input_(input) {}
PlayerPilot::~PlayerPilot() = default;

void PlayerPilot::Tap(const char* under, const char* button) {
  GameObject* b = nullptr;
  // Compares the text, not the pointer. Any name other than "ControlSelection" means the message
  // popup.
  if (std::string(under) == "ControlSelection")
    b = FindActive(ScreenObject(MenuScreenManager::ScreenNames::ControlSelection), button);
  else if (MessagePopupHandler* popup = MessagePopupHandler::Instance)
    b = FindActive(popup->MessageContainer.Get(), button);
  const Widget* w = b ? b->GetComponent<Widget>() : nullptr;
  const UiRoot* root = b ? UiRoot::Of(b->GetTransform()) : nullptr;
  // Nothing is injected and no release is left pending, so a later frame can try again.
  if (!w || !root) return;
  const auto c = w->WorldCorners();
  // Averaging two opposite corners gives the centre: (100, 40) and (300, 80) give (200, 60).
  const Vector2 at = root->WorldToScreen((c[0] + c[2]) * 0.5f);
  input_.InjectPointer(kPointer, Touch::TouchPhase::Began, at);
  releasePending_ = true;
  // Kept so that the release lands where the press did, even if the button has moved or gone by
  // then.
  releaseX_ = at.x;
  releaseY_ = at.y;
}

// A tap started last frame ends this frame; else the control choice or a notice gets one.
bool PlayerPilot::TapAway() {
  // Comes before the screen checks, because the press may already have closed what it hit and the
  // pointer must still be lifted.
  if (releasePending_) {
    input_.InjectPointer(kPointer, Touch::TouchPhase::Ended, {releaseX_, releaseY_});
    releasePending_ = false;
    return true;
  }
  MenuScreenManager* screens = MenuScreenManager::Instance;
  if (screens && screens->IsScreenOpen(MenuScreenManager::ScreenNames::ControlSelection) &&
      !screens->IsTransitioning()) {
    Tap("ControlSelection", "Buttons Button");
    // True even if the button was not found: the pilot does not fly while this screen is open.
    return true;
  }
  MessagePopupHandler* popup = MessagePopupHandler::Instance;
  if (popup && popup->IsShowing()) {
    Tap("MessagePopup", "Backdrop");
    return true;
  }
  return false;
}

bool PlayerPilot::Step(bool first) {
  FlightManager* fm = FlightManager::Instance;
  LevelManager* lm = LevelManager::Instance;
  if (!fm || !lm) return true;
  // Drops the last flight's pilot, so that a new one is built on the current FlightManager.
  if (first) pilot_.reset();
  if (lm->ActiveLevelState == States::Win || lm->ActiveLevelState == States::Fail) return true;
  // The result screens open as the flight ends, before the state may say so.
  using S = MenuScreenManager::ScreenNames;
  if (MenuScreenManager* screens = MenuScreenManager::Instance)
    for (S result : {S::Pass, S::Fail, S::TrainingFail})
      if (screens->IsScreenOpen(result)) return true;
  // A crash alone does not end the flight; the failure must also have been counted.
  if (fm->IsCrashed && lm->HasCountedFailureThisFlight) return true;
  // A frame spent on a tap skips the pilot's update.
  if (TapAway()) return false;
  if (!pilot_) {
    // The cockpit's controls are on the head-up display: it must have come in.
    MenuScreenManager* screens = MenuScreenManager::Instance;
    // Checked only until the pilot exists; after that it is updated on every frame that gets this
    // far, starting with the one that created it.
    if (lm->ActiveLevelState != States::Ingame || !fm->IsControllable || fm->IsCrashed || !screens ||
        !screens->IsScreenOpen(MenuScreenManager::ScreenNames::Ingame) || screens->IsTransitioning())
      return false;
    pilot_ = std::make_unique<MissionPilot>(*fm, Hands(), MissionPilot::Intents::Land);
  }
  pilot_->Update(Time::DeltaTime());
  return false;
}

}  // namespace tv
