/*
 * Keeps the position of a draggable lever and passes each vertical drag on to it. A drag adds its
 * delta to CurPos.y and calls SetLeverPosition, which stores the sum and moves the object. The
 * first active lever holds Instance until it is deactivated.
 */
#pragma once
#include "platform/core/Vector3.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/widgets/PointerEvent.h"

namespace tv {

// A vertical cockpit lever moved by dragging; nothing reads its value yet.
class Lever_2D : public Component, public PointerHandler {
 public:
  static inline Lever_2D* Instance = nullptr;
  Ref<GameObject> LeverObject;
  Vector2 CurPos;
  bool IsControlLocked = false;
  Vector2 PercentMovement;

  bool CanUseThrottle() const { return true; }
  void SetControlLock(bool State) { IsControlLocked = State; }
  void SetLeverPosition(float y);
  void OnPointerDrag(Vector2 delta, const PointerInfo&) override { SetLeverPosition(CurPos.y + delta.y); }

  void OnActivate() override;
  void OnDeactivate() override {
    if (Instance == this) Instance = nullptr;
  }
};

}  // namespace tv
