/*
 * Replaces or clones a renderer's first material; assigning a shared one clears the ownership
 * flag, so the next GetMaterial call clones again instead of handing out the shared object.
 */
#include "platform/render/Renderer.h"

namespace tv {

void Renderer::SetSharedMaterial(std::shared_ptr<Material> m) {
  if (materials_.empty())
    materials_.push_back(std::move(m));
  else
    materials_[0] = std::move(m);
  ownsInstance_ = false;
}

std::shared_ptr<Material> Renderer::GetMaterial() {
  if (materials_.empty()) materials_.push_back(nullptr);
  if (!ownsInstance_) {
    materials_[0] = materials_[0] ? std::make_shared<Material>(*materials_[0]) : std::make_shared<Material>();
    ownsInstance_ = true;
  }
  return materials_[0];
}

}  // namespace tv
