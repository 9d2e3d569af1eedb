#include "platform/render/MeshRenderer.h"

#include <cmath>

#include "platform/scene/GameObject.h"

namespace tv {

MeshRenderer::MeshRenderer(std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> material)
    : mesh_(std::move(mesh)) {
  if (material) materials_.push_back(std::move(material));
}

Bounds MeshRenderer::WorldBounds() const {
  const Matrix4x4& m = GetTransform().LocalToWorldMatrix();
  if (!mesh_) return Bounds(GetTransform().Position(), Vector3::Zero());
  const Bounds& b = mesh_->GetBounds();
  // Transformed box: centre moves, extents grow by the absolute rotation-scale matrix.
  Vector3 c = m.MultiplyPoint3x4(b.Center);
  Vector3 e;
  for (int r = 0; r < 3; ++r)
    e[r] = std::fabs(m.m[r][0]) * b.Extents.x + std::fabs(m.m[r][1]) * b.Extents.y +
           std::fabs(m.m[r][2]) * b.Extents.z;
  Bounds out;
  out.Center = c;
  out.Extents = e;
  return out;
}

}  // namespace tv
