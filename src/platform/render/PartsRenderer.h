#pragma once
#include <vector>

#include "platform/core/Matrix4x4.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Ref.h"

namespace tv {

class GameObject;

// One mesh whose vertices follow several objects: vertex i moves with Nodes[mesh.Nodes[i]],
// its position given in that node's space. A machine whose parts fold, spin and break off is
// drawn with one call per material. A node that is inactive or gone hides its faces.
class PartsRenderer : public MeshRenderer {
 public:
  static constexpr int MaxNodes = 32;

  PartsRenderer() = default;
  PartsRenderer(std::shared_ptr<Mesh> mesh, std::vector<std::shared_ptr<Material>> materials,
                std::vector<GameObject*> nodes);

  int NodeCount() const { return static_cast<int>(nodes_.size()); }
  GameObject* Node(int i) const;
  // The bounds of the vertices that node i moves, in its own space (empty where it has none).
  const Bounds& NodeBounds(int i) const { return nodeBounds_[static_cast<size_t>(i)]; }
  bool HasVertices(int i) const { return hasVertices_[static_cast<size_t>(i)]; }

  // Also refreshes the node matrices the frame draws with.
  Bounds WorldBounds() const override;
  // Each node's world matrix as of the last WorldBounds(); zero for a hidden node.
  const std::vector<Matrix4x4>* NodeMatrices() const override { return &matrices_; }

 private:
  std::vector<Ref<GameObject>> nodes_;
  std::vector<Bounds> nodeBounds_;
  std::vector<bool> hasVertices_;
  mutable std::vector<Matrix4x4> matrices_;
};

}  // namespace tv
