/*
 * Small, independent scene components. One keeps a widget over a 3D object, some refresh, hide or
 * shake something when their callback runs, and the rest serve debugging. They share no state with
 * one another; the flight-dependent ones read LevelManager.
 */
#include "ui/SceneHelpers.h"

#include <cmath>

#include "flight/ButtonStateHandler.h"
#include "missions/LevelManager.h"
#include "platform/core/Mathf.h"
#include "platform/core/Random.h"
#include "platform/loop/Time.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"
#include "platform/scene/Transform.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Table.h"
#include "platform/widgets/UiRoot.h"

namespace tv {

// Projects the target to screen pixels, then converts those to a position in the UI. Without a
// WorldCamera the main camera is used.
void UIAlignWith3DObject::OnLateFrame() {
  GameObject* target = TargetTransform.Get();
  Camera* cam = WorldCamera ? WorldCamera.Get() : Camera::Main();
  const UiRoot* root = UiRoot::Of(GetTransform());
  if (!target || !cam || !root) return;
  const Vector3 screen = cam->WorldToScreenPoint(target->GetTransform().Position());
  // The two conversions count y from opposite edges: in a window 720 high, y 100 becomes 620.
  Vector3 world = root->ScreenToWorld({screen.x, static_cast<float>(root->WindowHeight()) - screen.y});
  world.z = 0;
  GetTransform().SetPosition(world);
}

void UpdateUITableOnEnable::OnActivate() {
  if (Table* t = SelfUITable.Get()) t->Reposition();
}

void OnClickButtonUpdater::OnActivate() { OnClick(); }
void OnClickButtonUpdater::OnClick() {
  if (ButtonStateHandler* b = LinkedButton.Get()) b->UpdateButton();
}

void ScreenJumpAround::OnFrame() {
  if (!SelfMaterial) return;
  const LevelManager* lm = LevelManager::Instance;
  const bool shaking = lm && lm->ActiveLevelID == 34 && lm->ActiveLevelState == LevelManager::PlayerLevelStates::Ingame;
  if (!shaking) {
    // Reset outside the shake, so the texture is not left shifted and the next shake starts from
    // zero.
    DistortionPos = 0;
    SelfMaterial->SetMainTextureOffset({0, 0});
    return;
  }
  // Drifts towards a new random target every frame: at 0.02 s a target of 2 moves 0 to only 0.02.
  DistortionPos = Mathf::Lerp(DistortionPos, Random::Shared().Range(-2.0f, 2.0f), 0.5f * Time::DeltaTime());
  SelfMaterial->SetMainTextureOffset({0, DistortionPos});
}

void debugHide::OnCreate() { GetGameObject().SetActive(false); }
void HideInPlayMode::OnCreate() { GetGameObject().SetActive(false); }
// Turns off only the renderer; the object itself stays active, unlike with the two above.
void HideMesh::OnFirstFrame() {
  if (auto* r = GetGameObject().GetComponent<Renderer>()) r->SetEnabled(false);
}

void DebugUpdateFPS::OnCreate() {
  if (!SelfLabel) SelfLabel = GetGameObject().GetComponent<Label>();
}

std::string DebugUpdateFPS::Text(float frameTime) {
  // Written as a negation so that NaN ends here too, along with zero and negatives.
  if (!(frameTime > 0)) return "fps: 9999";  // faster than the clock can tell
  const double fps = std::min(1.0 / frameTime, 9999.0);
  return "fps: " + std::to_string(Mathf::RoundToInt(fps));
}

void DebugUpdateFPS::OnFrame() {
  sinceUpdate_ += Time::UnscaledDeltaTime();
  if (sinceUpdate_ < 0.1f) return;
  sinceUpdate_ = 0;
  // The rate of the latest frame alone, not an average over the interval: 0.02 s reads 50.
  if (Label* l = SelfLabel.Get()) l->SetText(Text(Time::UnscaledDeltaTime()));
}

void debugSetLodQuality::OnCreate() {
  if (!SelfLabel) SelfLabel = GetGameObject().GetComponent<Label>();
  if (Label* l = SelfLabel.Get()) l->SetText("NO");
}
void debugSetLodQuality::OnClick() {
  State = !State;
  if (Label* l = SelfLabel.Get()) l->SetText(State ? "YES" : "NO");
}

// Checked again at each activation; without a LevelManager the panel is hidden.
void DebugModePanel::OnActivate() {
  const LevelManager* lm = LevelManager::Instance;
  if (GameObject* p = Panel.Get()) p->SetActive(lm && lm->DebugUnlockAllLevels);
}

}  // namespace tv
