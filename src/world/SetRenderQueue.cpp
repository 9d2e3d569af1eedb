/*
 * Writes the component's queue number into the renderer's shared material, so other renderers
 * using that material move with it; with no material it logs an error and changes nothing.
 */
#include "world/SetRenderQueue.h"

#include "platform/core/Log.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"
#include "platform/scene/GameObject.h"

namespace tv {

void SetRenderQueue::OnValidate() {
  Renderer* r = GetComponent<Renderer>();
  std::shared_ptr<Material> m = r ? r->SharedMaterial() : nullptr;
  TV_ERR_FAIL_COND_MSG(!m, "SetRenderQueue on " + GetGameObject().Name() + " has no renderer with a material");
  m->RenderQueue = RenderQueue;
}

}  // namespace tv
