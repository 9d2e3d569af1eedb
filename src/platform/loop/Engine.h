#pragma once
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/assets/Resources.h"
#include "platform/loop/Time.h"
#include "platform/scene/Scene.h"

namespace tv {

class Engine;

// A platform module that takes part in the frame (physics, input, UI, rendering, audio).
class EngineSystem {
 public:
  virtual ~EngineSystem() = default;
  virtual void PollEvents(Engine&) {}                 // phase 1
  virtual void PhysicsStep(Engine&, float /*dt*/) {}  // phase 3, after the step hooks
  virtual void AfterPhysics(Engine&) {}               // phase 3 end, also when no step ran
  virtual void UiInput(Engine&) {}                    // phase 5
  virtual void UiUpdate(Engine&) {}                   // phase 8
  virtual void Render(Engine&) {}                     // phase 10 (layout, then drawing)
  virtual void OnSceneChanged(Engine&) {}
};

// Owns the scene, the clocks, the resources and every system, and runs the frame phases:
// 1 events and queued messages, 2 time, 3 physics steps (step hooks, simulation and contact
// events, step waits), 4 first-frame hooks, 5 UI input, 6 frame hooks, 7 task and delayed-call
// resumption, 8 UI update, 9 late-frame hooks, 10 layout and rendering, 11 end-of-frame waits,
// 12 deferred destroys and the frame counter.
class Engine {
 public:
  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The engine that is running on this thread (one at a time).
  static Engine& Current();
  static Engine* CurrentOrNull();

  Scene& GetScene() { return *scene_; }
  TimeState& GetTime() { return time_; }
  Resources& GetResources() { return resources_; }

  // Systems are owned by the engine and run in the order added.
  template <class T>
  T& AddSystem(std::unique_ptr<T> s) {
    T& ref = *s;
    systemIndex_[std::type_index(typeid(T))] = s.get();
    systems_.push_back(std::move(s));
    return ref;
  }
  template <class T>
  T* GetSystem() const {
    auto it = systemIndex_.find(std::type_index(typeid(T)));
    return it == systemIndex_.end() ? nullptr : static_cast<T*>(it->second);
  }

  // Runs one frame whose real duration was realDelta seconds.
  void RunFrame(double realDelta);

  // Work handed to the main thread (host callbacks, notifications); runs in phase 1.
  void Post(std::function<void()> fn);

  // Application events.
  void SetFocus(bool hasFocus);
  bool HasFocus() const { return focus_; }
  void RequestQuit() { quitRequested_ = true; }
  bool QuitRequested() const { return quitRequested_; }
  // Runs the quit hooks once.
  void Shutdown();

  // Scenes are recipes registered by name; loading replaces every object that is not persistent.
  void RegisterScene(const std::string& name, std::function<void(Scene&)> build);
  bool HasScene(const std::string& name) const { return scenes_.count(name) != 0; }
  void LoadScene(const std::string& name);
  std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name);
  const std::string& ActiveSceneName() const { return activeScene_; }

  enum class LoadingPriority { Low, BelowNormal, Normal, High };
  LoadingPriority BackgroundLoadingPriority = LoadingPriority::Normal;

 private:
  class SceneLoad;
  void AdvanceSceneLoads();
  void ActivateScene(const std::string& name);

  TimeState time_;
  std::unique_ptr<Scene> scene_;
  Resources resources_;
  std::vector<std::unique_ptr<EngineSystem>> systems_;
  std::unordered_map<std::type_index, EngineSystem*> systemIndex_;
  std::deque<std::function<void()>> posted_;
  std::unordered_map<std::string, std::function<void(Scene&)>> scenes_;
  std::vector<std::shared_ptr<SceneLoad>> sceneLoads_;
  std::string activeScene_;
  bool focus_ = true;
  bool quitRequested_ = false;
  bool shutDown_ = false;
  Engine* previous_ = nullptr;
};

// Steps an engine with a fixed frame time (tests, the headless game).
class HeadlessDriver {
 public:
  explicit HeadlessDriver(Engine& e, double frameTime = 1.0 / 60.0) : engine_(e), frameTime_(frameTime) {}
  void Step(int frames = 1);
  // Steps until pred() holds or maxFrames ran; returns whether it held.
  bool StepUntil(const std::function<bool()>& pred, int maxFrames);
  void SetFrameTime(double t) { frameTime_ = t; }

 private:
  Engine& engine_;
  double frameTime_;
};

}  // namespace tv
