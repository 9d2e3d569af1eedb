/*
 * Splits one mesh's vertices among scene objects: the constructor measures a box per node in that
 * node's own space, and WorldBounds moves those boxes by the nodes' current matrices. The same
 * pass refreshes matrices_, so it must run before a frame reads NodeMatrices. The per-node vectors
 * share one index and one length.
 */
#include "platform/render/PartsRenderer.h"

#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"

namespace tv {

PartsRenderer::PartsRenderer(std::shared_ptr<Mesh> mesh, std::vector<std::shared_ptr<Material>> materials,
                             std::vector<GameObject*> nodes)
    : MeshRenderer(std::move(mesh), nullptr) {
  materials_ = std::move(materials);
  if (nodes.size() > MaxNodes) {
    Log::Error("PartsRenderer: " + std::to_string(nodes.size()) + " nodes, only " + std::to_string(MaxNodes) +
               " are drawn");
    nodes.resize(MaxNodes);
  }
  for (GameObject* n : nodes) nodes_.emplace_back(n);
  nodeBounds_.assign(nodes_.size(), Bounds());
  hasVertices_.assign(nodes_.size(), false);
  matrices_.assign(nodes_.size(), Matrix4x4::Zero());
  const Mesh* m = GetMesh().get();
  if (!m) return;
  for (size_t v = 0; v < m->Vertices.size() && v < m->Nodes.size(); ++v) {
    const size_t n = m->Nodes[v];
    // A vertex naming a node past the list, such as 32 after the cut to 32 nodes, counts towards
    // no box.
    if (n >= nodes_.size()) continue;
    if (!hasVertices_[n])
      nodeBounds_[n] = Bounds(m->Vertices[v], Vector3::Zero());
    else
      nodeBounds_[n].Encapsulate(m->Vertices[v]);
    hasVertices_[n] = true;
  }
}

GameObject* PartsRenderer::Node(int i) const {
  return i >= 0 && i < NodeCount() ? nodes_[static_cast<size_t>(i)].Get() : nullptr;
}

Bounds PartsRenderer::WorldBounds() const {
  // Stays the result, a zero-size box at the renderer's own position, when no visible node has
  // vertices.
  Bounds all(GetTransform().Position(), Vector3::Zero());
  bool any = false;
  for (size_t i = 0; i < nodes_.size(); ++i) {
    GameObject* node = nodes_[i].Get();
    if (!node || !node->ActiveInHierarchy()) {
      matrices_[i] = Matrix4x4::Zero();
      continue;
    }
    matrices_[i] = node->GetTransform().LocalToWorldMatrix();
    if (!hasVertices_[i]) continue;
    const Bounds b = nodeBounds_[i].Transformed(matrices_[i]);
    if (any)
      all.Encapsulate(b);
    else
      all = b;
    any = true;
  }
  return all;
}

}  // namespace tv
