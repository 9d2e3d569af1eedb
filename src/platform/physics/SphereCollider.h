/*
 * Describes a sphere to the collider base class by a radius and a local centre. Both setters store
 * first and then call Changed().
 */
#pragma once
#include "platform/physics/Collider.h"

namespace tv {

class SphereCollider final : public Collider {
 public:
  SphereCollider() : Collider(Kinds::Sphere) {}
  explicit SphereCollider(float radius, const Vector3& center = Vector3::Zero())
      : Collider(Kinds::Sphere), radius_(radius), center_(center) {}

  float Radius() const { return radius_; }
  void SetRadius(float r) {
    radius_ = r;
    Changed();
  }
  const Vector3& Center() const { return center_; }
  void SetCenter(const Vector3& c) {
    center_ = c;
    Changed();
  }

 protected:
  // The box edge is the diameter: the default radius 0.5 gives (1, 1, 1).
  Bounds LocalBounds() const override { return Bounds(center_, Vector3::One() * (2 * radius_)); }

 private:
  float radius_ = 0.5f;
  Vector3 center_;
};

}  // namespace tv
