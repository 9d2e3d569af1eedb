/*
 * Places the mesh's stored bounds in the world through the object's transform, falling back to a
 * zero-size box at its position without a mesh.
 */
#include "platform/render/MeshRenderer.h"

#include <cmath>

#include "platform/scene/GameObject.h"

namespace tv {

MeshRenderer::MeshRenderer(std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> material) : mesh_(std::move(mesh)) {
  if (material) materials_.push_back(std::move(material));
}

Bounds MeshRenderer::WorldBounds() const {
  const Matrix4x4& m = GetTransform().LocalToWorldMatrix();
  if (!mesh_) return Bounds(GetTransform().Position(), Vector3::Zero());
  return mesh_->GetBounds().Transformed(m);
}

}  // namespace tv
