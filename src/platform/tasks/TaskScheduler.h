#pragma once
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <vector>

#include "platform/tasks/Task.h"

namespace tv {

// Identifies one started task; stopping an ended task does nothing.
struct TaskHandle {
  uint64_t Id = 0;
  explicit operator bool() const { return Id != 0; }
};

// Runs staged tasks and delayed calls for the frame loop. Owners are opaque keys (components).
class TaskScheduler {
 public:
  TaskScheduler();
  ~TaskScheduler();
  TaskScheduler(const TaskScheduler&) = delete;
  TaskScheduler& operator=(const TaskScheduler&) = delete;

  // Runs the task synchronously up to its first wait. Returns an empty handle when it already
  // finished.
  TaskHandle Start(Task task, const void* owner);
  bool IsRunning(TaskHandle h) const;
  void Stop(TaskHandle h);
  // Stops every task and delayed call of the owner. A task that is executing right now (it
  // stopped its own owner) finishes its current synchronous step first.
  void StopOwner(const void* owner);
  size_t TaskCount() const;
  size_t TaskCount(const void* owner) const;

  // Delayed and repeating calls on game time. interval <= 0 means once.
  uint64_t Invoke(const void* owner, std::function<void()> fn, double delay, double interval = 0);
  void CancelInvoke(uint64_t id);
  void CancelInvokes(const void* owner);
  bool IsInvoking(const void* owner) const;

  // Frame-loop entry points.
  void SetClock(double gameTime, double realTime, int64_t frame) {
    gameTime_ = gameTime;
    realTime_ = realTime;
    frame_ = frame;
  }
  void ResumeFramePhase();  // next frame, seconds, async, conditions; then delayed calls
  void ResumeEndOfFrame();
  void ResumePhysicsStep();
  void StopAll();

  // Used by the waits.
  void Register(RootTask* root, std::coroutine_handle<> h, WaitKind kind, double seconds,
                std::shared_ptr<AsyncOperation> op, const AsyncOperation* raw, std::function<bool()> pred);

 private:
  struct Delayed {
    uint64_t Id;
    const void* Owner;
    std::function<void()> Fn;
    double Due;
    double Interval;
    int64_t Frame;
    bool Cancelled = false;
  };
  void RunPass(WaitKind phase);
  void RunDueCalls();
  void ResumeRoot(RootTask* r);
  void StopRoot(RootTask* r);
  void Reap();
  void DestroyRoot(RootTask* r);
  bool Ready(const RootTask& r, WaitKind phase) const;

  std::list<std::unique_ptr<RootTask>> roots_;
  std::list<Delayed> delayed_;
  uint64_t nextId_ = 1;
  uint64_t pass_ = 1;  // grows with every resumption pass, stamps registrations
  double gameTime_ = 0, realTime_ = 0;
  int64_t frame_ = -1;  // registrations before the first frame belong to "frame -1"
  int depth_ = 0;
};

}  // namespace tv
