#pragma once
#include <memory>
#include <string>

namespace tv {

// Surface properties shared by handle: a change reaches every collider holding the handle on
// the next contact update (contacts read it every step).
struct PhysicsMaterial {
  // How two surfaces' frictions combine; when they differ, the later one in this list wins.
  enum class Combines { Average, Minimum, Multiply, Maximum };

  std::string Name;
  float DynamicFriction = 0.6f;
  Combines FrictionCombine = Combines::Average;

  PhysicsMaterial() = default;
  explicit PhysicsMaterial(std::string name, float dynamicFriction = 0.6f)
      : Name(std::move(name)), DynamicFriction(dynamicFriction) {}
};

using PhysicsMaterialHandle = std::shared_ptr<PhysicsMaterial>;

}  // namespace tv
