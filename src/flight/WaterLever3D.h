#pragma once
#include "platform/core/Vector3.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/widgets/PointerEvent.h"

namespace tv {

class Camera;
class Collider;

// The cockpit's water spray lever: a tap flips it, a drag moves it along its travel and the
// release snaps it fully up (spray on) or fully down (spray off).
class WaterLever3D : public Component, public PointerHandler {
 public:
  static inline WaterLever3D* Instance = nullptr;
  // The camera the lever is seen through; without it the lever is a widget on a UI root and
  // is measured through that root.
  Ref<Camera> UI3DCamera;
  // The box the lever travels in, measured through UI3DCamera (default: a collider on this
  // object, else one on the lever).
  Ref<Collider> LeverCollider;
  Ref<GameObject> LeverObject;
  float MoveDistance = 0.15f;
  Vector2 CurPos, PercentMovement, DefaultPercent;
  float TouchCooldown = 0;

  // y: a length along the travel, or a fraction of it when AsPercent.
  void SetLeverPosition(float y, bool AsPercent);
  void Tap();
  // Vertical drag in screen pixels.
  void Drag(float DeltaY);
  void DragEnd();
  // Fully up sprays, anything else stops the spray.
  void Apply();
  // Advances the tap cooldown by a frame.
  void Tick(float UnscaledDt);
  // The lever's height on screen in pixels (0 when it cannot be measured).
  float ScreenHeight() const;

  void OnCreate() override;
  void OnActivate() override;
  void OnDeactivate() override;
  void OnDestroy() override;
  void OnFrame() override;
  void OnPointerClick(const PointerInfo&) override { Tap(); }
  void OnPointerDrag(Vector2 delta, const PointerInfo&) override { Drag(delta.y); }
  void OnPointerDragEnd(const PointerInfo&) override { DragEnd(); }

 private:
  void ResetToDefault();
};

}  // namespace tv
