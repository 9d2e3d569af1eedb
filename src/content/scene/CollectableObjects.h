#pragma once
#include <string>

#include "platform/core/Vector3.h"

namespace tv {

class CollectableHandler;
class GameObject;
class Scene;
class Transform;

// The bonus star of a level: a spinning gold star in a trigger sphere.
CollectableHandler* BuildStar(Scene& scene, Transform* parent, const std::string& name, const Vector3& at);

// One gold ring of the ring hunt (the level manager's ring template): a hoop of gold beads on a
// kinematic body, its trigger the size of the hoop, with a sparkle.
GameObject* BuildRing(Scene& scene, Transform* parent);

// The radius of a ring's hoop and trigger.
inline constexpr float RingRadius = 50;

}  // namespace tv
