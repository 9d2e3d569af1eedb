/*
 * Sorts copies of a mesh into square ground cells by the translation of their placement, so that
 * culling tests one box per cell. Add grows the cell's box, the overall bounds and the count
 * together, and Clear resets all of them.
 */
#include "platform/render/InstancedRenderer.h"

#include <cmath>

#include "platform/scene/GameObject.h"

namespace tv {

InstancedRenderer::InstancedRenderer(std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> material, float cellSize)
    : mesh_(std::move(mesh)), cellSize_(cellSize > 0 ? cellSize : 1000) {
  if (material) materials_.push_back(std::move(material));
}

InstancedRenderer::Cell& InstancedRenderer::CellAt(const Vector3& p) {
  // Floor keeps cells equal in size across zero: with cellSize_ 1000, x = -1 falls in cell -1,
  // where a plain cast would give 0.
  const int x = static_cast<int>(std::floor(p.x / cellSize_)), z = static_cast<int>(std::floor(p.z / cellSize_));
  for (Cell& c : cells_)
    if (c.X == x && c.Z == z) return c;
  cells_.push_back({.X = x, .Z = z, .Box = Bounds(p, Vector3::Zero()), .Copies = {}});
  return cells_.back();
}

void InstancedRenderer::Add(const Matrix4x4& placement, const Color& tint) {
  const Bounds own = mesh_ ? mesh_->GetBounds().Transformed(placement) : Bounds(placement.GetColumn3(3), {});
  Cell& cell = CellAt(placement.GetColumn3(3));
  // CellAt starts a new cell as a point at the pivot, so the first copy replaces that box.
  if (cell.Copies.empty())
    cell.Box = own;
  else
    cell.Box.Encapsulate(own);
  cell.Copies.push_back({placement, tint});
  if (count_ == 0)
    bounds_ = own;
  else
    bounds_.Encapsulate(own);
  ++count_;
}

void InstancedRenderer::Clear() {
  cells_.clear();
  count_ = 0;
  bounds_ = Bounds();
}

int InstancedRenderer::CollectVisible(const Camera& camera, const ViewFrustum& frustum,
                                      std::vector<Instance>& out) const {
  const int layer = GetGameObject().Layer();
  int seen = 0;
  for (const Cell& c : cells_) {
    if (!camera.Sees(c.Box, layer, false, frustum)) continue;
    // The cell is taken whole, including copies that are themselves out of view.
    out.insert(out.end(), c.Copies.begin(), c.Copies.end());
    ++seen;
  }
  return seen;
}

}  // namespace tv
