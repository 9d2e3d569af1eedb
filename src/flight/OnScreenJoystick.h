#pragma once
#include "platform/core/Vector3.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/widgets/PointerEvent.h"

namespace tv {

class Widget;

// The on-screen stick: dragging its knob writes the "Horizontal" and "Vertical" axes; letting
// go recentres both.
class OnScreenJoystick : public Component, public PointerHandler {
 public:
  static inline OnScreenJoystick* Instance = nullptr;
  Ref<GameObject> JoystickObject;
  Ref<Widget> JoystickSprite;
  // The whole drag, rim or not, so undoing an overshoot moves the knob only once it is undone.
  Vector2 CurPos;
  Vector2 PercentMovement;
  float LerpSpeed = 10;  // unread
  float MoveDistance = 50;
  bool isEnabled = true;

  void ToggleJoystickControl(bool Enabled);
  // Drag delta in UI units as the toolkit reports it.
  void Drag(Vector2 delta);
  void DragEnd();
  void SetJoystickPosition(Vector2 p);

  void OnCreate() override;
  void OnDestroy() override;
  // The toolkit reports window pixels; the knob moves in UI units, so it keeps up with the
  // finger at any window size.
  void OnPointerDrag(Vector2 deltaPixels, const PointerInfo& p) override;
  void OnPointerDragEnd(const PointerInfo& /*p*/) override { DragEnd(); }
};

}  // namespace tv
