#pragma once
#include "platform/scene/Component.h"

namespace tv {

class Widget;

// The joystick's hint: the knob pulses until first touched, and the stick fades to 40 % a
// little after each release.
class JoystickButtonAlpha : public Component {
 public:
  static inline JoystickButtonAlpha* Instance = nullptr;
  Ref<Widget> JoystickBG, JoystickButton;
  float PulseSpeed = 0.2f;
  float FadeSpeed = 0.5f;
  bool hasBeenTouched = false;
  float PulseVal = 1;
  bool isPulsingUp = true;
  float AlphaVal = 1;
  float TimeLastTouched = 0;
  bool isBeingTouched = false;
  float OrigBGAlpha = 1, OrigBTAlpha = 1;

  void JoystickTouched();
  void JoystickStopTouched() { isBeingTouched = false; }
  // One frame of the hint (the frame hook calls it with the frame time).
  void Advance(float dt);

  void OnCreate() override;
  void OnActivate() override;
  void OnDestroy() override;
  void OnFrame() override;

 private:
  void SetAlphas(float factor);
};

}  // namespace tv
