/*
 * Moves a lever between two ends by drag or tap and switches the water spray on at full travel.
 * CurPos holds the drag as a length, and SetLeverPosition turns it into a clamped fraction and a
 * rotation. Drag only moves the lever; DragEnd and Tap settle it at an end and then report to the
 * sprayer through Apply.
 */
#include "flight/WaterLever3D.h"

#include <algorithm>
#include <cmath>

#include "missions/WaterSprayerManager.h"
#include "platform/core/Log.h"
#include "platform/core/Mathf.h"
#include "platform/core/Quaternion.h"
#include "platform/loop/Time.h"
#include "platform/physics/Collider.h"
#include "platform/render/Camera.h"
#include "platform/scene/Transform.h"
#include "platform/widgets/TouchArea.h"
#include "platform/widgets/UiRoot.h"

namespace tv {

void WaterLever3D::OnCreate() {
  // Saved before the reset, because SetLeverPosition overwrites PercentMovement.
  DefaultPercent = PercentMovement;
  ResetToDefault();
}

void WaterLever3D::OnActivate() {
  Instance = this;
  ResetToDefault();
}

void WaterLever3D::OnDeactivate() {
  ResetToDefault();
  if (Instance == this) Instance = nullptr;
}

void WaterLever3D::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

// Places the lever without calling Apply, so the sprayer is not told of a reset.
void WaterLever3D::ResetToDefault() {
  // The default is a fraction of the travel; the drag position is a length along it.
  CurPos = DefaultPercent * MoveDistance;
  SetLeverPosition(DefaultPercent.y, true);
}

void WaterLever3D::SetLeverPosition(float y, bool asPercent) {
  const float travel = MoveDistance > 0 ? MoveDistance : 0.0f;
  if (!std::isfinite(y)) y = 0;
  if (asPercent) y *= travel;
  y = Mathf::Clamp(y, 0.0f, travel);
  PercentMovement = {0, travel > 0 ? y / travel : 0.0f};
  // The lever tilts from 35 degrees at the bottom through -45 at half travel to -125 at the top.
  if (GameObject* lever = LeverObject.Get())
    lever->GetTransform().SetLocalRotation(Quaternion::Euler(Mathf::Lerp(35, -125, PercentMovement.y), 0, 0));
}

void WaterLever3D::Tap() {
  const float target = PercentMovement.y >= 0.5f ? 0.0f : 1.0f;
  // Kept in step with the lever so that the next drag starts from its new end.
  CurPos.y = target * MoveDistance;
  SetLeverPosition(target, true);
  Apply();
  // Drag and DragEnd do nothing while this runs, so movement left over from the same touch cannot
  // undo the tap.
  TouchCooldown = 0.2f;
}

float WaterLever3D::ScreenHeight() const {
  if (const Camera* cam = UI3DCamera.Get()) {
    const Collider* col = LeverCollider.Get();
    if (!col) col = GetGameObject().GetComponent<Collider>();
    if (!col && LeverObject) col = LeverObject->GetComponentInChildren<Collider>(true);
    if (col) {
      Bounds b = col->GetBounds();
      Vector3 top = cam->WorldToScreenPoint(b.Center + Vector3(0, b.Extents.y, 0));
      Vector3 bottom = cam->WorldToScreenPoint(b.Center - Vector3(0, b.Extents.y, 0));
      return std::fabs(top.y - bottom.y);
    }
  }
  const TouchArea* area = GetGameObject().GetComponent<TouchArea>();
  const UiRoot* root = UiRoot::Of(GetTransform());
  TV_ERR_FAIL_COND_V_MSG(!area || !root, 0,
                         "WaterLever3D on \"" + GetGameObject().Name() + "\": no TouchArea on it or no UI root above");
  auto c = area->WorldCorners();  // bottom-left, top-left, top-right, bottom-right
  return std::fabs(root->WorldToScreen(c[1]).y - root->WorldToScreen(c[0]).y);
}

void WaterLever3D::Drag(float dy) {
  if (TouchCooldown > 0) return;
  const float h = ScreenHeight();
  if (!(h > 0) || !std::isfinite(dy)) return;
  // Dragging the lever's full screen height covers the whole travel: 50 of 200 pixels moves it a
  // quarter. CurPos keeps any overshoot, so the lever rests at its end until the drag has come
  // back.
  CurPos.y += dy * MoveDistance / h;
  SetLeverPosition(CurPos.y, false);
}

void WaterLever3D::DragEnd() {
  if (TouchCooldown > 0) return;
  // Snapping to the exact end matters: Apply needs a fraction of 1, so a lever left just short
  // would count as off.
  CurPos.y = CurPos.y >= MoveDistance * 0.5f ? MoveDistance : 0.0f;
  SetLeverPosition(CurPos.y, false);
  Apply();
}

void WaterLever3D::Apply() {
  if (WaterSprayerManager::Instance) WaterSprayerManager::Instance->SetWaterSpray(PercentMovement.y >= 1);
}

void WaterLever3D::Tick(float dt) {
  if (TouchCooldown > 0 && LeverObject) TouchCooldown = std::max(0.0f, TouchCooldown - dt);
}

void WaterLever3D::OnFrame() { Tick(Time::UnscaledDeltaTime()); }

}  // namespace tv
