#pragma once
#include <vector>

#include "platform/core/Matrix4x4.h"
#include "platform/render/Camera.h"
#include "platform/render/Mesh.h"
#include "platform/render/Renderer.h"

namespace tv {

// Many copies of one mesh with one material (trees, houses, lamps), each with its own placement
// and tint, drawn with one call per camera. Copies are kept in square cells on the ground plane
// (x, z) and culled cell by cell, so a forest costs only the cells in view.
class InstancedRenderer : public Renderer {
 public:
  struct Instance {
    Matrix4x4 Placement;  // world space
    Color Tint = Color::White();
  };

  InstancedRenderer() = default;
  InstancedRenderer(std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> material, float cellSize = 1000);

  const std::shared_ptr<Mesh>& GetMesh() const { return mesh_; }
  void Add(const Matrix4x4& placement, const Color& tint = Color::White());
  void Clear();
  int InstanceCount() const { return count_; }
  int CellCount() const { return static_cast<int>(cells_.size()); }

  Bounds WorldBounds() const override { return bounds_; }
  bool IsEmpty() const override { return count_ == 0 || !mesh_ || mesh_->Indices.empty(); }
  // Appends the copies of every cell the camera sees (its frustum and its cull distance for
  // this object's layer); returns how many cells that was.
  int CollectVisible(const Camera& camera, const ViewFrustum& frustum, std::vector<Instance>& out) const;

 private:
  struct Cell {
    int X = 0, Z = 0;
    Bounds Box;
    std::vector<Instance> Copies;
  };
  Cell& CellAt(const Vector3& p);

  std::shared_ptr<Mesh> mesh_;
  float cellSize_ = 1000;
  std::vector<Cell> cells_;
  Bounds bounds_;
  int count_ = 0;
};

}  // namespace tv
