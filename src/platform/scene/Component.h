#pragma once
#include <cstdint>
#include <functional>
#include <string_view>
#include <type_traits>

#include "platform/scene/Ref.h"
#include "platform/tasks/TaskScheduler.h"

namespace tv {

class GameObject;
class Transform;
class Scene;
class Collider;
struct Collision;

class Component;

// Whether T still has Component's own (empty) hook: named through T it is Component's member.
// A hook T declares protected or private cannot be named here, so it counts as overridden.
template <class T>
concept KeepsDefaultOnPhysicsStep = requires {
  requires std::is_same_v<decltype(&T::OnPhysicsStep), void (Component::*)()>;
};
template <class T>
concept KeepsDefaultOnFrame = requires {
  requires std::is_same_v<decltype(&T::OnFrame), void (Component::*)()>;
};
template <class T>
concept KeepsDefaultOnLateFrame = requires {
  requires std::is_same_v<decltype(&T::OnLateFrame), void (Component::*)()>;
};
template <class T>
concept KeepsDefaultOnFirstFrame = requires {
  requires std::is_same_v<decltype(&T::OnFirstFrame), void (Component::*)()>;
};

// Game behaviour attached to an object. The frame loop calls the hooks; the order is:
// create -> activate (both inside AddComponent / Instantiate, or at the end of a construction
// batch) -> first frame (deferred, before the first frame hook) -> physics steps, frame and
// late-frame hooks while active and enabled -> deactivate -> destroy.
class Component : public Tracked {
 public:
  Component() = default;
  ~Component() override;

  GameObject& GetGameObject() const { return *gameObject_; }
  Transform& GetTransform() const;
  Scene& GetScene() const;

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // The object is active in the hierarchy and this component is enabled.
  bool IsActiveAndEnabled() const;
  bool IsCreated() const { return created_; }
  bool IsBeingDestroyed() const { return destroying_; }

  // Lifecycle hooks.
  virtual void OnCreate() {}
  virtual void OnActivate() {}
  virtual void OnDeactivate() {}
  virtual void OnFirstFrame() {}
  virtual void OnFrame() {}
  virtual void OnLateFrame() {}
  virtual void OnPhysicsStep() {}
  virtual void OnDestroy() {}
  // Application events.
  virtual void OnFocus(bool /*hasFocus*/) {}
  virtual void OnQuit() {}
  // Physics events (see platform/physics).
  virtual void OnCollisionEnter(const Collision& /*c*/) {}
  virtual void OnCollisionStay(const Collision& /*c*/) {}
  virtual void OnCollisionExit(const Collision& /*c*/) {}
  virtual void OnTriggerEnter(Collider& /*other*/) {}
  virtual void OnTriggerStay(Collider& /*other*/) {}
  virtual void OnTriggerExit(Collider& /*other*/) {}
  virtual void OnJointBreak(float /*force*/) {}
  // A named message with one text argument (host callbacks). Return true when handled.
  virtual bool OnMessage(std::string_view /*method*/, std::string_view /*argument*/) { return false; }

  // Staged tasks owned by this component. Starting one on an inactive object does nothing.
  TaskHandle StartTask(Task task);
  void StopTask(TaskHandle h);
  void StopAllTasks();
  bool IsTaskRunning(TaskHandle h) const;
  // Calls on game time; they stop with the tasks.
  uint64_t Invoke(std::function<void()> fn, double delay);
  uint64_t InvokeRepeating(std::function<void()> fn, double delay, double interval);
  void CancelInvoke(uint64_t id);
  void CancelInvokes();
  bool IsInvoking() const;

  template <class T>
  T* GetComponent() const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;

  // The per-frame hooks a class overrides: the scene keeps only those components in each pass.
  enum Hooks : uint8_t { PhysicsStepHook = 1, FrameHook = 2, LateFrameHook = 4, FirstFrameHook = 8 };
  template <class T>
  static constexpr uint8_t HooksOf() {
    uint8_t h = 0;
    if (!KeepsDefaultOnPhysicsStep<T>) h |= PhysicsStepHook;
    if (!KeepsDefaultOnFrame<T>) h |= FrameHook;
    if (!KeepsDefaultOnLateFrame<T>) h |= LateFrameHook;
    if (!KeepsDefaultOnFirstFrame<T>) h |= FirstFrameHook;
    return h;
  }

 private:
  friend class GameObject;
  friend class Scene;
  GameObject* gameObject_ = nullptr;
  bool enabled_ = true;
  bool created_ = false;
  bool live_ = false;  // the activate hook ran and the deactivate hook has not
  bool firstFrameDone_ = false;
  bool destroying_ = false;
  uint8_t hooks_ = 0;
  uint64_t order_ = 0;
};

}  // namespace tv
