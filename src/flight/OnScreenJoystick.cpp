/*
 * Turns drags on the screen into a knob position and two input axes. OnPointerDrag converts pixels
 * to UI units, Drag adds them up in CurPos, and SetJoystickPosition limits the result, moves the
 * knob and writes the axes to InputManager. DragEnd sends the stick back to the centre through the
 * same path.
 */
#include "flight/OnScreenJoystick.h"

#include <cmath>

#include "flight/InputManager.h"
#include "flight/JoystickButtonAlpha.h"
#include "platform/core/Log.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"
#include "platform/widgets/UiRoot.h"
#include "platform/widgets/Widget.h"

namespace tv {

void OnScreenJoystick::OnCreate() {
  if (Instance && Instance != this) {
    Log::Error("OnScreenJoystick: the joystick was used more than once; removing " + GetGameObject().Name());
    // The first joystick keeps Instance. The return comes before this one registers, and OnDestroy
    // clears Instance only for its holder.
    GetScene().Destroy(&GetGameObject());
    return;
  }
  Instance = this;
  if (!JoystickSprite && JoystickObject) JoystickSprite = JoystickObject->GetComponent<Widget>();
  if (!JoystickSprite) Log::Error("OnScreenJoystick: the knob has no sprite");
}

void OnScreenJoystick::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void OnScreenJoystick::ToggleJoystickControl(bool enabled) {
  isEnabled = enabled;
  // Hiding the knob does not stop the pointer events; the isEnabled checks in Drag and DragEnd
  // make them do nothing.
  if (Widget* w = JoystickSprite.Get()) w->SetAlpha(enabled ? 1.0f : 0.0f);
}

void OnScreenJoystick::Drag(Vector2 d) {
  if (!isEnabled) return;
  if (JoystickButtonAlpha::Instance) JoystickButtonAlpha::Instance->JoystickTouched();
  const Widget* w = JoystickSprite.Get();
  const float width = w ? w->Width() : 180.0f, height = w ? w->Height() : 113.0f;
  // Drags scale with the sprite size: at a width of 360, 10 units across count as 20. With no
  // sprite the factors are 1.
  CurPos += Vector2(d.x * width / 180.0f, d.y * height / 113.0f);
  SetJoystickPosition(CurPos);
}

void OnScreenJoystick::OnPointerDrag(Vector2 deltaPixels, const PointerInfo&) {
  const UiRoot* root = UiRoot::Of(GetTransform());
  const float ppu = root ? root->PixelsPerUnit() : 1.0f;
  // At 2 pixels per unit, a drag of 30 pixels moves the stick 15 units.
  Drag(ppu > 0 ? deltaPixels / ppu : deltaPixels);
}

void OnScreenJoystick::DragEnd() {
  if (!isEnabled) return;
  if (JoystickButtonAlpha::Instance) JoystickButtonAlpha::Instance->JoystickStopTouched();
  // InputManager keeps the last value it was given, so the centre has to be written or the
  // aircraft would go on turning.
  SetJoystickPosition({});
  CurPos = {};
}

void OnScreenJoystick::SetJoystickPosition(Vector2 p) {
  if (!std::isfinite(p.x) || !std::isfinite(p.y)) p = {};
  const float radius = MoveDistance > 0 ? MoveDistance : 0.0f;
  if (p.Magnitude() > radius) {
    // Brings the point back to the rim in the same direction: with a radius of 50, (60, 80)
    // becomes (30, 40), which reads as 0.6 and 0.8 on the axes.
    Vector2 u = p.Normalized() * radius;
    p = {std::fmin(std::fmax(p.x, -std::fabs(u.x)), std::fabs(u.x)),
         std::fmin(std::fmax(p.y, -std::fabs(u.y)), std::fabs(u.y))};
  }
  // A zero travel radius reads as a centred stick rather than a division by zero.
  PercentMovement = radius > 0 ? p / radius : Vector2();
  if (GameObject* knob = JoystickObject.Get()) knob->GetTransform().SetLocalPosition({p.x, p.y, 0});
  if (InputManager::Instance) {
    InputManager::Instance->SetAxis("Horizontal", PercentMovement.x);
    InputManager::Instance->SetAxis("Vertical", PercentMovement.y);
  }
}

}  // namespace tv
