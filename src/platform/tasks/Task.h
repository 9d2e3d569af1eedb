#pragma once
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

namespace tv {

class TaskScheduler;
struct RootTask;

// Something that finishes later (scene loads, resource loads, downloads). Polled on the main
// thread; implementations may do their work on worker threads.
class AsyncOperation {
 public:
  virtual ~AsyncOperation() = default;
  virtual bool IsDone() const = 0;
  virtual float Progress() const { return IsDone() ? 1.0f : 0.0f; }
};

// A staged task: a coroutine owned by a component and resumed by the frame loop.
// `co_await` one of the waits below, or another Task to run it to completion as a sub-step.
class Task {
 public:
  struct promise_type {
    RootTask* Root = nullptr;
    std::coroutine_handle<> Continuation;
    Task get_return_object() { return Task(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
      std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
        auto c = h.promise().Continuation;
        return c ? c : std::noop_coroutine();
      }
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };
  using Handle = std::coroutine_handle<promise_type>;

  Task() = default;
  explicit Task(Handle h) : h_(h) {}
  Task(Task&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Task& operator=(Task&& o) noexcept {
    if (this != &o) {
      Reset();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  Task(const Task&) = delete;
  Task& operator=(const Task&) = delete;
  ~Task() { Reset(); }

  bool Valid() const { return static_cast<bool>(h_); }
  bool Done() const { return !h_ || h_.done(); }
  Handle Release() { return std::exchange(h_, {}); }

  // Awaiting a task runs it inside the awaiting one; its waits suspend the whole chain.
  bool await_ready() const noexcept { return !h_ || h_.done(); }
  template <class P>
  std::coroutine_handle<> await_suspend(std::coroutine_handle<P> parent) noexcept {
    h_.promise().Root = parent.promise().Root;
    h_.promise().Continuation = parent;
    return h_;
  }
  void await_resume() const noexcept {}

 private:
  void Reset() {
    if (h_) h_.destroy();
    h_ = {};
  }
  Handle h_;
};

enum class WaitKind { None, NextFrame, EndOfFrame, PhysicsStep, GameSeconds, RealSeconds, Async, Until };

// The state of one running top-level task; waits write into it when they suspend.
struct RootTask {
  uint64_t Id = 0;
  const void* Owner = nullptr;
  Task Body;
  std::coroutine_handle<> Current;  // innermost suspended coroutine
  WaitKind Wait = WaitKind::None;
  uint64_t Stamp = 0;  // scheduler pass in which the wait was registered
  int64_t Frame = 0;   // frame in which the wait was registered
  double Until = 0;    // for second waits
  std::shared_ptr<AsyncOperation> Operation;
  const AsyncOperation* RawOperation = nullptr;
  std::function<bool()> Predicate;
  bool Running = false;
  bool StopRequested = false;
  bool Finished = false;
  TaskScheduler* Scheduler = nullptr;
};

namespace detail {
struct WaitBase {
  bool await_ready() const noexcept { return false; }
  void await_resume() const noexcept {}
};
void Register(RootTask* root, std::coroutine_handle<> h, WaitKind kind, double seconds,
              std::shared_ptr<AsyncOperation> op, const AsyncOperation* raw, std::function<bool()> pred);
}  // namespace detail

// Resumes in the task phase of the next frame.
struct NextFrame : detail::WaitBase {
  template <class P>
  void await_suspend(std::coroutine_handle<P> h) {
    detail::Register(h.promise().Root, h, WaitKind::NextFrame, 0, nullptr, nullptr, nullptr);
  }
};
// Resumes after rendering, in this frame.
struct EndOfFrame : detail::WaitBase {
  template <class P>
  void await_suspend(std::coroutine_handle<P> h) {
    detail::Register(h.promise().Root, h, WaitKind::EndOfFrame, 0, nullptr, nullptr, nullptr);
  }
};
// Resumes after the next simulation step; never while the time scale is 0.
struct PhysicsStep : detail::WaitBase {
  template <class P>
  void await_suspend(std::coroutine_handle<P> h) {
    detail::Register(h.promise().Root, h, WaitKind::PhysicsStep, 0, nullptr, nullptr, nullptr);
  }
};
// Seconds of game time (scaled, frozen while paused). 0 resumes next frame.
struct WaitSeconds : detail::WaitBase {
  double Seconds;
  explicit WaitSeconds(double s) : Seconds(s) {}
  template <class P>
  void await_suspend(std::coroutine_handle<P> h) {
    detail::Register(h.promise().Root, h, WaitKind::GameSeconds, Seconds, nullptr, nullptr, nullptr);
  }
};
// Seconds of real time (runs while paused).
struct WaitRealSeconds : detail::WaitBase {
  double Seconds;
  explicit WaitRealSeconds(double s) : Seconds(s) {}
  template <class P>
  void await_suspend(std::coroutine_handle<P> h) {
    detail::Register(h.promise().Root, h, WaitKind::RealSeconds, Seconds, nullptr, nullptr, nullptr);
  }
};
// Resumes in the task phase of the first frame in which the operation reports done.
struct WaitFor : detail::WaitBase {
  std::shared_ptr<AsyncOperation> Op;
  const AsyncOperation* Raw = nullptr;
  explicit WaitFor(std::shared_ptr<AsyncOperation> op) : Op(std::move(op)) {}
  explicit WaitFor(const AsyncOperation& op) : Raw(&op) {}
  bool await_ready() const noexcept { return Op ? Op->IsDone() : (Raw ? Raw->IsDone() : true); }
  template <class P>
  void await_suspend(std::coroutine_handle<P> h) {
    detail::Register(h.promise().Root, h, WaitKind::Async, 0, Op, Raw, nullptr);
  }
};
// Tests a condition in each task phase (from the next frame on).
struct WaitUntil : detail::WaitBase {
  std::function<bool()> Pred;
  explicit WaitUntil(std::function<bool()> p) : Pred(std::move(p)) {}
  template <class P>
  void await_suspend(std::coroutine_handle<P> h) {
    detail::Register(h.promise().Root, h, WaitKind::Until, 0, nullptr, nullptr, Pred);
  }
};

}  // namespace tv
