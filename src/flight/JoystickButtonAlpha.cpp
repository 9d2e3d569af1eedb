/*
 * Draws attention to the joystick until it is first touched, then dims it while it is not in use.
 * Advance runs in one of two modes chosen by hasBeenTouched: pulsing the knob's scale, or fading
 * both widgets after a release. JoystickTouched and JoystickStopTouched switch between held and
 * released, and OnActivate starts the hint afresh.
 */
#include "flight/JoystickButtonAlpha.h"

#include <cmath>

#include "platform/loop/Time.h"
#include "platform/scene/Transform.h"
#include "platform/widgets/Widget.h"

namespace tv {

void JoystickButtonAlpha::OnCreate() {
  Instance = this;
  // The authored alphas are the base for SetAlphas, so an alpha of 0.8 at factor 0.4 shows as 0.32
  // and repeated calls do not compound.
  if (Widget* w = JoystickBG.Get()) OrigBGAlpha = w->Alpha();
  if (Widget* w = JoystickButton.Get()) OrigBTAlpha = w->Alpha();
}

void JoystickButtonAlpha::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void JoystickButtonAlpha::OnActivate() {
  PulseVal = 1;
  hasBeenTouched = false;
  isPulsingUp = true;
  if (Widget* w = JoystickButton.Get()) w->GetTransform().SetLocalScale(Vector3::One());
  SetAlphas(1);
}

void JoystickButtonAlpha::SetAlphas(float factor) {
  if (Widget* w = JoystickBG.Get()) w->SetAlpha(OrigBGAlpha * factor);
  if (Widget* w = JoystickButton.Get()) w->SetAlpha(OrigBTAlpha * factor);
}

void JoystickButtonAlpha::JoystickTouched() {
  if (!hasBeenTouched) {
    hasBeenTouched = true;
    PulseVal = 1;
    // The pulse may have stopped at any size up to 1.1, and Advance no longer touches the scale
    // after this.
    if (Widget* w = JoystickButton.Get()) w->GetTransform().SetLocalScale(Vector3::One());
  }
  SetAlphas(1);
  AlphaVal = 1;
  TimeLastTouched = 0;
  isBeingTouched = true;
}

void JoystickButtonAlpha::OnFrame() { Advance(Time::DeltaTime()); }

void JoystickButtonAlpha::Advance(float dt) {
  if (!hasBeenTouched) {
    // At a PulseSpeed of 0.2 the scale takes half a second from 1 to 1.1 and as long back.
    PulseVal += (isPulsingUp ? 1.0f : -1.0f) * PulseSpeed * dt;
    if (PulseVal >= 1.1f) {
      PulseVal = 1.1f;
      isPulsingUp = false;
    } else if (PulseVal <= 1.0f) {
      PulseVal = 1.0f;
      isPulsingUp = true;
    }
    if (Widget* w = JoystickButton.Get()) w->GetTransform().SetLocalScale(Vector3::One() * PulseVal);
    return;
  }
  if (isBeingTouched) return;
  TimeLastTouched += dt;
  if (TimeLastTouched > 0 && AlphaVal > 0.2f) {
    // At a FadeSpeed of 0.5 the factor falls from 1 to its floor of 0.4 in 1.2 seconds.
    AlphaVal = std::fmax(AlphaVal - FadeSpeed * dt, 0.4f);
    SetAlphas(AlphaVal);
  }
}

}  // namespace tv
