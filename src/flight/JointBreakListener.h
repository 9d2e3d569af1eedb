#pragma once
#include "platform/scene/Component.h"

namespace tv {

class PlanePartCollisionHandler;
class Rigidbody;

// On a part held to the aircraft by a physics joint: when the joint gives, the part comes off
// as a broken part (and a much harder pull sets it on fire).
class JointBreakListener : public Component {
 public:
  Ref<PlanePartCollisionHandler> CollisionHandler;  // unused
  Ref<Rigidbody> SelfRigidbody;
  // The joint's break threshold as authored, recorded when created.
  float JointBreakForce = 0;

  void OnCreate() override;
  void OnJointBreak(float force) override;
};

}  // namespace tv
