#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/Transform.h"

namespace tv {

// A node of the scene: a name, tags, a layer, an active flag, one transform and components.
class GameObject : public Tracked {
 public:
  GameObject(Scene& scene, std::string name);
  ~GameObject() override;

  Scene& GetScene() const { return *scene_; }
  Transform& GetTransform() { return transform_; }
  const Transform& GetTransform() const { return transform_; }

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }

  // One primary tag (the merge key of contact bookkeeping) plus any number of extra tags that
  // membership tests see too.
  const std::string& Tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  void AddTag(std::string tag);
  void RemoveTag(std::string_view tag);
  bool HasTag(std::string_view tag) const;
  bool CompareTag(std::string_view tag) const { return HasTag(tag); }

  int Layer() const { return layer_; }
  void SetLayer(int layer);
  void SetLayerRecursively(int layer);

  bool ActiveSelf() const { return activeSelf_; }
  bool ActiveInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);

  // Survives scene changes (only for root objects).
  bool IsPersistent() const { return persistent_; }
  void SetPersistent(bool p) { persistent_ = p; }
  bool IsDestroyPending() const { return destroyPending_; }

  // Creates the component. Outside a construction batch its create hook (and activate hook,
  // if active) run before this returns; inside one they run when the batch closes, so the
  // builder can fill fields first.
  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    c->hooks_ = Component::HooksOf<T>();
    Attach(std::move(c));
    return raw;
  }
  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroying_) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroying_) out.push_back(t);
    return out;
  }
  // Depth-first, this object first; inactive objects are skipped unless asked for.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (Transform* ch : transform_.Children())
      if (T* t = ch->GetGameObject().GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    CollectInChildren(out, includeInactive);
    return out;
  }
  template <class T>
  T* GetComponentInParent() const {
    for (const Transform* t = &transform_; t; t = t->Parent())
      if (T* c = t->GetGameObject().GetComponent<T>()) return c;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

 private:
  friend class Scene;
  friend class Transform;
  friend class Component;
  template <class T>
  void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return;
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroying_) out.push_back(t);
    for (Transform* ch : transform_.Children()) ch->GetGameObject().CollectInChildren(out, includeInactive);
  }
  void Attach(std::unique_ptr<Component> c);
  void RefreshActiveInHierarchy(bool parentActive);

  Scene* scene_;
  std::string name_;
  std::string tag_ = "Untagged";
  std::vector<std::string> extraTags_;
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool persistent_ = false;
  bool destroyPending_ = false;
  bool tearingDown_ = false;
  Transform transform_;
  std::vector<std::unique_ptr<Component>> components_;
};

template <class T>
T* Component::GetComponent() const {
  return gameObject_->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
  return gameObject_->GetComponentInChildren<T>(includeInactive);
}

}  // namespace tv
