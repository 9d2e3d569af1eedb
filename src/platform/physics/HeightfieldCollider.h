#pragma once
#include <memory>

#include "platform/physics/Collider.h"
#include "platform/physics/CollisionMesh.h"

namespace tv {

// Terrain: a height grid, static, hit from above. Adding and removing one is cheap (no
// acceleration structure is built), so chunks can stream in and out.
class HeightfieldCollider final : public Collider {
 public:
  HeightfieldCollider() : Collider(Kinds::Heightfield) {}
  explicit HeightfieldCollider(std::shared_ptr<const HeightfieldData> data)
      : Collider(Kinds::Heightfield), data_(std::move(data)) {}

  const std::shared_ptr<const HeightfieldData>& Data() const { return data_; }
  void SetData(std::shared_ptr<const HeightfieldData> d) {
    data_ = std::move(d);
    Changed();
  }

 protected:
  Bounds LocalBounds() const override { return data_ ? data_->LocalBounds() : Bounds(); }

 private:
  std::shared_ptr<const HeightfieldData> data_;
};

}  // namespace tv
