/*
 * Fits a small camera's viewport to a touch box on every late frame, so it follows the box as
 * layout or window size changes, and switches that camera with the component. The guard clears the
 * cockpit layer from the other cameras' masks.
 */
#include "views/CockpitViewport.h"

#include "platform/core/Log.h"
#include "platform/render/Camera.h"
#include "platform/scene/Layers.h"
#include "platform/scene/Scene.h"
#include "platform/widgets/TouchArea.h"
#include "platform/widgets/UiRoot.h"

namespace tv {

void CockpitLayerGuard::OnFirstFrame() {
  for (Camera* other : GetScene().FindComponents<Camera>(true))
    if (other != View.Get()) other->CullingMask &= ~Layers::Mask(Layer);
}

void CockpitViewport::OnLateFrame() {
  Camera* cam = View.Get();
  const TouchArea* area = Box.Get();
  TV_ERR_FAIL_COND_MSG(!cam || !area, "CockpitViewport on \"" + GetGameObject().Name() + "\": no View camera or Box");
  // The display's root does not change under a built scene: look it up once, not every frame.
  if (!root_) root_ = UiRoot::Of(GetTransform());
  const UiRoot* root = root_.Get();
  TV_ERR_FAIL_COND_MSG(!root, "CockpitViewport on \"" + GetGameObject().Name() + "\": not under a UI root");
  if (root->WindowWidth() <= 0 || root->WindowHeight() <= 0) return;  // no window yet
  auto c = area->WorldCorners();                                      // bottom-left, top-left, top-right, bottom-right
  Vector2 bl = root->WorldToScreen(c[0]), tr = root->WorldToScreen(c[2]);
  const float w = static_cast<float>(root->WindowWidth()), h = static_cast<float>(root->WindowHeight());
  // Screen y runs down from the top while the viewport's runs up from the bottom, hence the flip.
  // In a 1000 x 500 window, corners (100, 450) and (300, 350) give x 0.1, y 0.1, width 0.2, height
  // 0.2.
  cam->Rect = {bl.x / w, 1 - bl.y / h, (tr.x - bl.x) / w, (bl.y - tr.y) / h};
}

void CockpitViewport::Show(bool on) {
  if (Camera* cam = View.Get()) cam->GetGameObject().SetActive(on);
}

}  // namespace tv
