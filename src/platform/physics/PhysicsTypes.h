#pragma once
#include <cstdint>
#include <vector>

#include "platform/core/Vector3.h"

namespace tv {

class Collider;
class GameObject;
class Rigidbody;

// Whether trigger colliders take part in a query. Triggers count unless a call says otherwise.
enum class QueryTriggers { Collide, Ignore };

// How AddForce turns its argument into a velocity change over one step of length dt:
// Force Δv = F·dt/m, Acceleration Δv = a·dt, Impulse Δv = J/m, VelocityChange Δv = v.
enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

// Result records read like the game code that uses them: lower-case fields, as in
// `hit.collider->GetGameObject()` or `collision.contacts[0].thisCollider`.
struct ContactPoint {
  Vector3 point;
  // Points from the other collider towards this one.
  Vector3 normal;
  Collider* thisCollider = nullptr;
  Collider* otherCollider = nullptr;
  // Negative when the surfaces overlap.
  float separation = 0;
};

// One collider pair's contact in one step, seen from one side.
struct Collision {
  Collider* collider = nullptr;      // the other collider
  GameObject* gameObject = nullptr;  // the other collider's object
  Rigidbody* rigidbody = nullptr;    // the other side's body (null for the static world)
  std::vector<ContactPoint> contacts;
  // Total impulse this side received from the pair in the step (Σ normal impulse × normal), N·s.
  Vector3 impulse;
  // Velocity of the other side minus this side at the first contact, before the step.
  Vector3 relativeVelocity;
};

struct RaycastHit {
  Vector3 point;
  Vector3 normal;
  float distance = 0;
  Collider* collider = nullptr;
  Rigidbody* rigidbody = nullptr;    // the collider's body, null for the static world
  GameObject* gameObject = nullptr;  // the collider's object
};

}  // namespace tv
