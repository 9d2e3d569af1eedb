#include "platform/render/FlareBatch.h"

#include "platform/render/LensFlare.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

namespace tv {

void FlareBatch::Refresh() {
  flares_.clear();
  // Active objects' flares, including ones whose create hooks have not run yet: scenes and
  // templates are built in a batch, and the batch's own create hook may come first.
  for (LensFlare* f : GetScene().FindComponents<LensFlare>(true))
    if (f->Enabled() && !f->IsBeingDestroyed() && f->GetGameObject().ActiveInHierarchy()) flares_.emplace_back(f);
}

Camera* FlareBatch::ResolveCamera() const {
  if (Camera* c = TargetCamera.Get()) return c;
  return GetComponent<Camera>();
}

void FlareBatch::Collect(const Camera& camera, std::vector<Sprite>& out) const {
  ViewFrustum frustum = camera.Frustum();
  Vector3 eye = camera.GetTransform().Position();
  for (const Ref<LensFlare>& ref : flares_) {
    LensFlare* f = ref.Get();
    if (!f || !f->IsActiveAndEnabled() || f->DisabledDuringPlay) continue;
    int layer = f->GetGameObject().Layer();
    if ((camera.CullingMask & Layers::Mask(layer)) == 0) continue;
    Vector3 p = f->GetTransform().Position();
    float d = Vector3::Distance(p, eye);
    if (f->MaxDistance > 0 && d > f->MaxDistance) continue;
    if (d > camera.FarClipPlane) continue;
    if (!frustum.Intersects(Bounds(p, Vector3::Zero()))) continue;
    Color c = f->Tint * std::max(f->Brightness, 0.0f);
    c.a = f->Tint.a;
    out.push_back({p, c, f->Size * std::max(f->Brightness, 0.0f), d});
  }
}

}  // namespace tv
