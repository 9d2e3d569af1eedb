#pragma once
#include <string_view>
#include <vector>

#include "platform/core/Matrix4x4.h"

namespace tv {

class GameObject;

enum class Space { World, Self };

// The pose of one object and its place in the tree. Every object owns exactly one.
class Transform {
 public:
  explicit Transform(GameObject* owner) : owner_(owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  GameObject& GetGameObject() const { return *owner_; }

  // World pose.
  Vector3 Position() const;
  void SetPosition(const Vector3& p);
  Quaternion Rotation() const;
  void SetRotation(const Quaternion& q);
  void SetPositionAndRotation(const Vector3& p, const Quaternion& q);
  Vector3 EulerAngles() const { return Rotation().EulerAngles(); }
  void SetEulerAngles(const Vector3& e) { SetRotation(Quaternion::Euler(e)); }
  Vector3 LossyScale() const;

  // Local pose.
  const Vector3& LocalPosition() const { return localPosition_; }
  void SetLocalPosition(const Vector3& p);
  const Quaternion& LocalRotation() const { return localRotation_; }
  void SetLocalRotation(const Quaternion& q);
  Vector3 LocalEulerAngles() const { return localRotation_.EulerAngles(); }
  void SetLocalEulerAngles(const Vector3& e) { SetLocalRotation(Quaternion::Euler(e)); }
  const Vector3& LocalScale() const { return localScale_; }
  void SetLocalScale(const Vector3& s);
  void SetLocalPose(const Vector3& p, const Quaternion& q);

  // Axes in world space.
  Vector3 Right() const { return Rotation() * Vector3::Right(); }
  Vector3 Up() const { return Rotation() * Vector3::Up(); }
  Vector3 Forward() const { return Rotation() * Vector3::Forward(); }

  const Matrix4x4& LocalToWorldMatrix() const;
  // The inverse of LocalToWorldMatrix, kept until the pose changes.
  const Matrix4x4& WorldToLocalMatrix() const;
  Vector3 TransformPoint(const Vector3& p) const { return LocalToWorldMatrix().MultiplyPoint3x4(p); }
  Vector3 InverseTransformPoint(const Vector3& p) const;
  // Directions ignore scale; vectors do not.
  Vector3 TransformDirection(const Vector3& d) const { return Rotation() * d; }
  Vector3 InverseTransformDirection(const Vector3& d) const { return Quaternion::Inverse(Rotation()) * d; }
  Vector3 TransformVector(const Vector3& v) const { return LocalToWorldMatrix().MultiplyVector(v); }
  Vector3 InverseTransformVector(const Vector3& v) const;

  void Translate(const Vector3& d, Space space = Space::Self);
  void Rotate(const Vector3& axis, float degrees, Space space = Space::Self);
  void Rotate(const Vector3& eulers, Space space = Space::Self);
  // Points forward at the target; `up` hints the roll.
  void LookAt(const Vector3& target, const Vector3& up = Vector3::Up());
  void LookAt(const Transform& target, const Vector3& up = Vector3::Up()) { LookAt(target.Position(), up); }

  // Tree.
  Transform* Parent() const { return parent_; }
  // worldPositionStays keeps the world pose (the local pose is recomputed); otherwise the local
  // pose is kept and the object moves with its new parent.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  int ChildCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int i) const { return children_[static_cast<size_t>(i)]; }
  const std::vector<Transform*>& Children() const { return children_; }
  // Direct child by name, or a "a/b/c" path of names.
  Transform* Find(std::string_view path) const;
  Transform* Root();
  bool IsChildOf(const Transform& ancestor) const;
  int SiblingIndex() const;

  // Grows whenever this world pose changes (own or an ancestor's write); the physics and
  // render layers compare it to notice teleports.
  uint64_t PoseVersion() const { return poseVersion_; }
  // A watched transform (one the physics follows) notes its pose changes in its scene's list of
  // moved transforms, so a follower finds what moved without looking at everything.
  void Watch() { ++watchers_; }
  void Unwatch() {
    if (watchers_ > 0) --watchers_;
  }

 private:
  friend class GameObject;
  friend class Scene;
  void MarkDirty();
  void DetachFromParent();

  GameObject* owner_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  Vector3 localPosition_;
  Quaternion localRotation_;
  Vector3 localScale_ = Vector3::One();
  mutable Matrix4x4 world_;
  mutable Quaternion worldRotation_;
  mutable Matrix4x4 worldInverse_;
  mutable bool dirty_ = true;
  mutable bool inverseDirty_ = true;
  bool moveNoted_ = false;  // in the scene's list of moved transforms
  uint32_t watchers_ = 0;
  uint64_t poseVersion_ = 1;
};

}  // namespace tv
