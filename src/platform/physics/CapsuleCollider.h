/*
 * A capsule kept as radius, whole height, axis and centre. The setters store raw values without
 * clamping and then call Changed, so LocalBounds itself copes with odd axes and short heights.
 */
#pragma once
#include "platform/physics/Collider.h"

namespace tv {

// Height is the whole length including both caps; Direction is the local axis (0 x, 1 y, 2 z).
class CapsuleCollider final : public Collider {
 public:
  CapsuleCollider() : Collider(Kinds::Capsule) {}
  CapsuleCollider(float radius, float height, int direction = 1, const Vector3& center = Vector3::Zero())
      : Collider(Kinds::Capsule), radius_(radius), height_(height), direction_(direction), center_(center) {}

  float Radius() const { return radius_; }
  void SetRadius(float r) {
    radius_ = r;
    Changed();
  }
  float Height() const { return height_; }
  void SetHeight(float h) {
    height_ = h;
    Changed();
  }
  int Direction() const { return direction_; }
  void SetDirection(int d) {
    direction_ = d;
    Changed();
  }
  const Vector3& Center() const { return center_; }
  void SetCenter(const Vector3& c) {
    center_ = c;
    Changed();
  }

 protected:
  Bounds LocalBounds() const override {
    Vector3 size = Vector3::One() * (2 * radius_);
    // An axis outside 0 to 2 is read as y, which also keeps the index into size in range.
    int axis = (direction_ >= 0 && direction_ <= 2) ? direction_ : 1;
    // The height never counts as less than the two caps: radius 0.5 with height 0.4 gives a 1 by 1
    // by 1 box, with height 2 it gives 1 by 2 by 1.
    size[axis] = height_ > 2 * radius_ ? height_ : 2 * radius_;
    return Bounds(center_, size);
  }

 private:
  float radius_ = 0.5f;
  float height_ = 2.0f;
  int direction_ = 1;
  Vector3 center_;
};

}  // namespace tv
