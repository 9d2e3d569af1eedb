#pragma once
#include <memory>

#include "platform/physics/Collider.h"
#include "platform/physics/CollisionMesh.h"

namespace tv {

// Convex: the hull of the vertices, usable on bodies (wheels). Not convex: a static triangle
// mesh, hit from the front only; on a body it falls back to its hull with a warning.
class MeshCollider final : public Collider {
 public:
  MeshCollider() : Collider(Kinds::Mesh) {}
  MeshCollider(std::shared_ptr<const CollisionMesh> mesh, bool convex)
      : Collider(Kinds::Mesh), mesh_(std::move(mesh)), convex_(convex) {}

  const std::shared_ptr<const CollisionMesh>& Mesh() const { return mesh_; }
  void SetMesh(std::shared_ptr<const CollisionMesh> m) {
    mesh_ = std::move(m);
    Changed();
  }
  bool Convex() const { return convex_; }
  void SetConvex(bool c) {
    convex_ = c;
    Changed();
  }

 protected:
  Bounds LocalBounds() const override { return mesh_ ? mesh_->LocalBounds() : Bounds(); }

 private:
  std::shared_ptr<const CollisionMesh> mesh_;
  bool convex_ = false;
};

}  // namespace tv
