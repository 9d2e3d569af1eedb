#pragma once
#include <memory>
#include <string>

namespace tv {

// Surface properties shared by handle: a change reaches every collider holding the handle on
// the next contact update (contacts read it every step). Two surfaces combine by averaging.
struct PhysicsMaterial {
  std::string Name;
  float DynamicFriction = 0.6f;

  PhysicsMaterial() = default;
  explicit PhysicsMaterial(std::string name, float dynamicFriction = 0.6f)
      : Name(std::move(name)), DynamicFriction(dynamicFriction) {}
};

using PhysicsMaterialHandle = std::shared_ptr<PhysicsMaterial>;

}  // namespace tv
