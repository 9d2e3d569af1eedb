/*
 * A box held as a full size and a centre in local space. Each setter stores its value and then
 * calls Changed, so that the world knows its built shape is out of date.
 */
#pragma once
#include "platform/physics/Collider.h"

namespace tv {

class BoxCollider final : public Collider {
 public:
  BoxCollider() : Collider(Kinds::Box) {}
  BoxCollider(const Vector3& size, const Vector3& center = Vector3::Zero())
      : Collider(Kinds::Box), size_(size), center_(center) {}

  const Vector3& Size() const { return size_; }
  void SetSize(const Vector3& s) {
    size_ = s;
    Changed();
  }
  const Vector3& Center() const { return center_; }
  void SetCenter(const Vector3& c) {
    center_ = c;
    Changed();
  }

 protected:
  Bounds LocalBounds() const override { return Bounds(center_, size_); }

 private:
  Vector3 size_ = Vector3::One();
  Vector3 center_;
};

}  // namespace tv
