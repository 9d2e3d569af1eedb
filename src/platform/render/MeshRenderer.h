#pragma once
#include "platform/render/Mesh.h"
#include "platform/render/Renderer.h"

namespace tv {

// Draws one mesh with the object's transform; material i draws sub-mesh i.
class MeshRenderer : public Renderer {
 public:
  MeshRenderer() = default;
  MeshRenderer(std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> material);

  const std::shared_ptr<Mesh>& GetMesh() const { return mesh_; }
  void SetMesh(std::shared_ptr<Mesh> m) { mesh_ = std::move(m); }

  Bounds WorldBounds() const override;
  bool IsEmpty() const override { return !mesh_ || mesh_->Indices.empty(); }
  // Per-vertex node matrices (PartsRenderer); null: every vertex follows this transform.
  virtual const std::vector<Matrix4x4>* NodeMatrices() const { return nullptr; }

 private:
  std::shared_ptr<Mesh> mesh_;
};

}  // namespace tv
