#include "platform/loop/Engine.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "platform/core/Log.h"

namespace tv {

namespace {
Engine* gCurrent = nullptr;
}

// An asynchronous scene load. Progress rises to 0.9 while "loading", then the scene is swapped
// in on the next frame and the operation is done.
class Engine::SceneLoad : public AsyncOperation {
 public:
  std::string Name;
  int Frame = 0;
  bool Done = false;
  bool IsDone() const override { return Done; }
  float Progress() const override { return Done ? 1.0f : std::min(0.9f, Frame * 0.3f); }
};

Engine::Engine() : scene_(std::make_unique<Scene>()) {
  previous_ = gCurrent;
  gCurrent = this;
}

Engine::~Engine() {
  scene_->Clear(false);
  scene_.reset();
  systems_.clear();
  if (gCurrent == this) gCurrent = previous_;
}

Engine& Engine::Current() {
  if (!gCurrent) {
    Log::Error("No engine is running");
    std::abort();
  }
  return *gCurrent;
}

Engine* Engine::CurrentOrNull() { return gCurrent; }

void Engine::Post(std::function<void()> fn) { posted_.push_back(std::move(fn)); }

void Engine::SetFocus(bool hasFocus) {
  if (focus_ == hasFocus) return;
  focus_ = hasFocus;
  scene_->BroadcastFocus(hasFocus);
}

void Engine::Shutdown() {
  if (shutDown_) return;
  shutDown_ = true;
  scene_->BroadcastQuit();
}

void Engine::RegisterScene(const std::string& name, std::function<void(Scene&)> build) {
  scenes_[name] = std::move(build);
}

void Engine::ActivateScene(const std::string& name) {
  auto it = scenes_.find(name);
  if (it == scenes_.end()) {
    Log::Error("Scene not found: " + name);
    return;
  }
  scene_->Clear(true);
  activeScene_ = name;
  time_.SceneLoadGameTime = time_.GameTime;
  {
    Scene::Batch batch(*scene_);
    it->second(*scene_);
  }
  for (auto& s : systems_) s->OnSceneChanged(*this);
}

void Engine::LoadScene(const std::string& name) { ActivateScene(name); }

std::shared_ptr<AsyncOperation> Engine::LoadSceneAsync(const std::string& name) {
  auto op = std::make_shared<SceneLoad>();
  op->Name = name;
  if (!HasScene(name)) Log::Error("Scene not found: " + name);
  sceneLoads_.push_back(op);
  return op;
}

void Engine::AdvanceSceneLoads() {
  if (sceneLoads_.empty()) return;
  auto op = sceneLoads_.front();
  if (!HasScene(op->Name)) return;  // never completes, like a missing resource
  // Lower priority spreads the load over more frames.
  int framesToLoad = BackgroundLoadingPriority == LoadingPriority::Low ? 6 : 3;
  if (op->Frame < framesToLoad) {
    ++op->Frame;
    return;
  }
  sceneLoads_.erase(sceneLoads_.begin());
  op->Done = true;
  ActivateScene(op->Name);
}

void Engine::RunFrame(double realDelta) {
  Engine* prev = gCurrent;
  gCurrent = this;
  Scene& scene = *scene_;
  TaskScheduler& tasks = scene.Tasks();

  // 1. Events and queued messages.
  for (auto& s : systems_) s->PollEvents(*this);
  while (!posted_.empty()) {
    auto fn = std::move(posted_.front());
    posted_.pop_front();
    // Like a failing hook: logged, and the rest of the queue and the frame still run.
    try {
      fn();
    } catch (const std::exception& e) { Log::Exception(std::string("Posted work failed: ") + e.what()); } catch (...) {
      Log::Exception("Posted work failed with an unknown exception");
    }
  }
  AdvanceSceneLoads();
  resources_.AdvanceRequests();

  // 2. Time.
  if (!(realDelta >= 0) || !std::isfinite(realDelta)) realDelta = 0;
  time_.RealDelta = static_cast<float>(realDelta);
  time_.RealTime += realDelta;
  float scale = std::isfinite(time_.TimeScale) && time_.TimeScale > 0 ? time_.TimeScale : 0.0f;
  double game = std::min(realDelta, static_cast<double>(time_.MaxDelta)) * scale;
  time_.Delta = static_cast<float>(game);
  time_.GameTime += game;
  tasks.SetClock(time_.GameTime, time_.RealTime, time_.FrameCount);

  // 3. Physics steps: their number follows the scaled time, their length never changes.
  time_.PhysicsAccumulator += game;
  double fixed = time_.FixedDelta;
  // Absorbs rounding so that e.g. 0.02 s frames run exactly one step each.
  const double slack = 1e-7;
  while (time_.PhysicsAccumulator + slack >= fixed && fixed > 0) {
    time_.PhysicsAccumulator -= fixed;
    time_.InPhysicsStep = true;
    scene.RunPhysicsStepHooks();
    for (auto& s : systems_) s->PhysicsStep(*this, time_.FixedDelta);
    time_.InPhysicsStep = false;
    tasks.ResumePhysicsStep();
  }
  if (time_.PhysicsAccumulator < 0) time_.PhysicsAccumulator = 0;
  for (auto& s : systems_) s->AfterPhysics(*this);

  // 4-6. First-frame hooks, UI input, frame hooks.
  scene.RunFirstFrameHooks();
  for (auto& s : systems_) s->UiInput(*this);
  scene.RunFrameHooks();
  // 7. Tasks and delayed calls.
  tasks.ResumeFramePhase();
  // 8-9. UI update, late-frame hooks.
  for (auto& s : systems_) s->UiUpdate(*this);
  scene.RunLateFrameHooks();
  // 10. Layout and rendering.
  for (auto& s : systems_) s->Render(*this);
  // 11. End of frame.
  tasks.ResumeEndOfFrame();
  // 12. Destroys, frame counter.
  scene.ProcessDestroys();
  ++time_.FrameCount;
  // Between frames, new waits count as registered in the frame that just ended.
  tasks.SetClock(time_.GameTime, time_.RealTime, time_.FrameCount - 1);
  gCurrent = prev ? prev : this;
}

void HeadlessDriver::Step(int frames) {
  for (int i = 0; i < frames && !engine_.QuitRequested(); ++i) engine_.RunFrame(frameTime_);
}

bool HeadlessDriver::StepUntil(const std::function<bool()>& pred, int maxFrames) {
  for (int i = 0; i < maxFrames; ++i) {
    if (pred()) return true;
    if (engine_.QuitRequested()) return false;
    engine_.RunFrame(frameTime_);
  }
  return pred();
}

// ---------------------------------------------------------------------------------------------

float Time::DeltaTime() {
  auto& t = Engine::Current().GetTime();
  return t.InPhysicsStep ? t.FixedDelta : t.Delta;
}
float Time::UnscaledDeltaTime() { return Engine::Current().GetTime().RealDelta; }
float Time::FixedDeltaTime() { return Engine::Current().GetTime().FixedDelta; }
float Time::TimeScale() { return Engine::Current().GetTime().TimeScale; }
void Time::SetTimeScale(float s) {
  if (!std::isfinite(s) || s < 0) s = 0;
  Engine::Current().GetTime().TimeScale = s;
}
float Time::MaximumDeltaTime() { return Engine::Current().GetTime().MaxDelta; }
double Time::RealtimeSinceStartup() { return Engine::Current().GetTime().RealTime; }
double Time::GameTime() { return Engine::Current().GetTime().GameTime; }
int64_t Time::FrameCount() { return Engine::Current().GetTime().FrameCount; }
double Time::TimeSinceLevelLoad() {
  auto& t = Engine::Current().GetTime();
  return t.GameTime - t.SceneLoadGameTime;
}
int Time::TargetFrameRate() { return Engine::Current().GetTime().TargetFrameRate; }
void Time::SetTargetFrameRate(int fps) { Engine::Current().GetTime().TargetFrameRate = fps; }

}  // namespace tv
