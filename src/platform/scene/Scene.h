#pragma once
#include <exception>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/GameObject.h"
#include "platform/tasks/TaskScheduler.h"

namespace tv {

// A recipe that builds an object tree under `parent` (may be null) and returns its root.
using TemplateBuilder = std::function<GameObject*(Scene&, Transform* parent)>;

// All live objects and components, their lifecycle, and the task scheduler they share.
class Scene {
 public:
  Scene();
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  GameObject* CreateObject(std::string name, Transform* parent = nullptr);

  // Builds a template; the create (and activate) hooks of everything it made run before this
  // returns, after the whole tree exists.
  GameObject* Instantiate(const TemplateBuilder& build, Transform* parent = nullptr);
  GameObject* Instantiate(const TemplateBuilder& build, const Vector3& position, const Quaternion& rotation,
                          Transform* parent = nullptr);

  // Deferred to the end of the frame; the object can still be found until then.
  void Destroy(GameObject* obj);
  void Destroy(Component* c);
  void DestroyImmediate(GameObject* obj);

  // First object with the name that is active in the hierarchy (creation order).
  GameObject* Find(std::string_view name) const;
  GameObject* FindIncludingInactive(std::string_view name) const;
  template <class T>
  T* FindComponent(bool includeInactive = false) const {
    for (Component* c : registry_)
      if (auto* t = dynamic_cast<T*>(c); t && (includeInactive || c->IsActiveAndEnabled())) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> FindComponents(bool includeInactive = false) const {
    std::vector<T*> out;
    for (Component* c : registry_)
      if (auto* t = dynamic_cast<T*>(c); t && (includeInactive || c->IsActiveAndEnabled())) out.push_back(t);
    return out;
  }
  std::vector<GameObject*> Roots() const;
  size_t ObjectCount() const { return objects_.size(); }

  // Defers create/activate hooks of everything added while it lives (scene assembly,
  // templates); nested batches close with the outermost.
  class Batch {
   public:
    explicit Batch(Scene& s) : s_(s) { ++s_.batchDepth_; }
    ~Batch() { s_.CloseBatch(); }
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

   private:
    Scene& s_;
  };
  bool InBatch() const { return batchDepth_ > 0; }

  TaskScheduler& Tasks() { return tasks_; }

  // Frame-loop entry points.
  void RunPhysicsStepHooks();
  void RunFirstFrameHooks();
  void RunFrameHooks();
  void RunLateFrameHooks();
  void BroadcastFocus(bool hasFocus);
  void BroadcastQuit();
  // Calls OnMessage on the live components of the first active object with that name.
  bool SendMessage(std::string_view objectName, std::string_view method, std::string_view argument);
  void ProcessDestroys();
  // Removes every object (or every one that is not persistent), running their hooks.
  void Clear(bool keepPersistent);

  // Grows with every change of the tree, activation or component set.
  uint64_t StructureVersion() const { return structureVersion_; }
  void BumpStructure() { ++structureVersion_; }

  // Watched transforms (Transform::Watch) whose pose changed since the last take, each once.
  bool HasMovedTransforms() const { return !moved_.empty(); }
  // Hands them over in `out` (its old content is dropped) and starts a new list.
  void TakeMovedTransforms(std::vector<Transform*>& out);

  // Runs fn, a call of the component's hook, so that a failure is logged naming the hook and
  // the object, and does not escape.
  template <class F>
  static void RunHook(Component* c, const char* hook, F&& fn) {
    try {
      fn();
    } catch (const std::exception& e) { LogHookFailure(c, hook, e.what()); } catch (...) {
      LogHookFailure(c, hook, nullptr);
    }
  }
  static void LogHookFailure(const Component* c, const char* hook, const char* what);

 private:
  friend class GameObject;
  friend class Component;
  friend class Transform;
  void Register(Component* c);
  void CloseBatch();
  void UpdateLive(Component* c);
  void TearDown(GameObject* obj);
  void RemoveComponentNow(Component* c);
  void SweepRegistry();
  template <class F>
  void ForEachLive(F&& f);
  // A live component that overrides a per-frame hook, in creation order.
  struct HookEntry {
    uint64_t Order;
    Component* Item;
  };
  using HookList = std::vector<HookEntry>;
  template <void (Component::*Hook)()>
  void RunPass(HookList& list, const char* hook);
  void List(Component* c);
  void Unlist(Component* c);
  static void Insert(HookList& list, Component* c);
  static size_t After(const HookList& list, uint64_t order);
  void Erase(HookList& list, const Component* c);
  bool IsRegistered(const Component* c) const;

  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<Component*> registry_;  // creation order; null once removed
  std::vector<Transform*> moved_;
  std::vector<Component*> pendingCreate_;
  std::vector<Ref<GameObject>> destroyQueue_;
  std::vector<Ref<Component>> componentDestroyQueue_;
  TaskScheduler tasks_;
  int batchDepth_ = 0;
  uint64_t nextOrder_ = 1;
  uint64_t structureVersion_ = 1;
  int passDepth_ = 0;  // hook passes under way; they index the registry
  // Per-frame passes visit only these: live components whose class overrides the hook, and
  // those still waiting for their first frame.
  HookList physicsStepHooks_, frameHooks_, lateFrameHooks_, firstFrameWaiting_;
  uint64_t hookListsChanged_ = 0;  // lets a pass notice entries added or removed under it
};

}  // namespace tv
