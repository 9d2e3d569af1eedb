/*
 * Resumes coroutine tasks and delayed calls from the frame loop. Start runs a task to its first
 * wait; the wait calls Register, which records in the RootTask what to resume and when. Each pass
 * then resumes the tasks whose wait is over for that phase. Ending is done in two steps:
 * DestroyRoot frees the coroutine and marks the entry finished, and Reap erases marked entries
 * once no task is being resumed.
 */
#include "platform/tasks/TaskScheduler.h"

#include <exception>
#include <string>

#include "platform/core/Log.h"

namespace tv {

namespace {
// Frame times summed in binary floating point land a hair short of round deadlines.
constexpr double kTimeSlack = 1e-6;
}  // namespace

void Task::promise_type::unhandled_exception() {
  try {
    throw;
  } catch (const std::exception& e) { Log::Exception(std::string("Task failed: ") + e.what()); } catch (...) {
    Log::Exception("Task failed with an unknown exception");
  }
  // Makes ResumeRoot destroy the whole task, outer coroutines included, when control returns to
  // it.
  if (Root) Root->StopRequested = true;
}

namespace detail {
void Register(RootTask* root, std::coroutine_handle<> h, WaitKind kind, double seconds,
              std::shared_ptr<AsyncOperation> op, const AsyncOperation* raw, std::function<bool()> pred) {
  // The root is missing when the coroutine was not resumed through Start, for instance.
  if (!root || !root->Scheduler) {
    Log::Error("A task waited without being started by the scheduler; it will never resume");
    return;
  }
  root->Scheduler->Register(root, h, kind, seconds, std::move(op), raw, std::move(pred));
}
}  // namespace detail

TaskScheduler::TaskScheduler() = default;
TaskScheduler::~TaskScheduler() { StopAll(); }

void TaskScheduler::Register(RootTask* root, std::coroutine_handle<> h, WaitKind kind, double seconds,
                             std::shared_ptr<AsyncOperation> op, const AsyncOperation* raw,
                             std::function<bool()> pred) {
  // This may be a nested task's coroutine; resuming it directly continues the chain at its
  // innermost point.
  root->Current = h;
  root->Wait = kind;
  root->Stamp = pass_;
  root->Frame = frame_;
  root->Operation = std::move(op);
  // Only borrowed: Ready reads it in later passes, so the operation must outlive the wait.
  root->RawOperation = raw;
  root->Predicate = std::move(pred);
  // Deadlines are absolute: 2.5 seconds asked for at game time 10 end at 12.5.
  if (kind == WaitKind::GameSeconds)
    root->Until = gameTime_ + seconds;
  else if (kind == WaitKind::RealSeconds)
    root->Until = realTime_ + seconds;
}

// Runs the task at once, up to its first wait. A task that is empty, already done, or finishes in
// that step yields an empty handle.
TaskHandle TaskScheduler::Start(Task task, const void* owner) {
  if (!task.Valid() || task.Done()) return {};
  auto root = std::make_unique<RootTask>();
  root->Id = nextId_++;
  root->Owner = owner;
  root->Scheduler = this;
  auto h = task.Release();
  // Needed before the first resume, because waits find their RootTask through the promise.
  h.promise().Root = root.get();
  root->Body = Task(h);
  root->Current = h;
  RootTask* r = root.get();
  roots_.push_back(std::move(root));
  uint64_t id = r->Id;
  ResumeRoot(r);
  if (r->Finished) {
    Reap();
    return {};
  }
  return {id};
}

// Clears the old wait, then resumes. If Wait is still None afterwards, the coroutine registered
// nothing that could wake it, so it is destroyed like a finished one.
void TaskScheduler::ResumeRoot(RootTask* r) {
  if (r->Finished || r->StopRequested) return;
  auto h = r->Current;
  r->Wait = WaitKind::None;
  r->Operation.reset();
  r->Predicate = nullptr;
  r->Running = true;
  // A running task may start another, so resumes nest; Reap erases nothing until the count is back
  // to 0.
  ++depth_;
  h.resume();
  --depth_;
  r->Running = false;
  // A task that ended, failed, or stopped its own owner during this step is finished now.
  if (r->Body.Done() || r->StopRequested || r->Wait == WaitKind::None) DestroyRoot(r);
}

void TaskScheduler::DestroyRoot(RootTask* r) {
  if (r->Finished) return;
  // Set before the frame is destroyed, so a destructor that stops this same task finds it finished
  // and returns.
  r->Finished = true;
  r->Wait = WaitKind::None;
  r->Operation.reset();
  r->Predicate = nullptr;
  // Destroying the frame runs destructors of its locals; they may stop other tasks.
  Task body = std::move(r->Body);
  // Assigning an empty Task destroys the coroutine frame here, along with nested tasks it holds.
  body = Task();
}

void TaskScheduler::Reap() {
  // ResumeRoot still uses its RootTask pointer after the resume, so the entry must not be erased
  // underneath it.
  if (depth_ > 0) return;
  roots_.remove_if([](const std::unique_ptr<RootTask>& r) { return r->Finished; });
  delayed_.remove_if([](const Delayed& d) { return d.Cancelled; });
}

bool TaskScheduler::IsRunning(TaskHandle h) const {
  for (auto& r : roots_)
    if (r->Id == h.Id) return !r->Finished;
  return false;
}

void TaskScheduler::StopRoot(RootTask* r) {
  // A task that is executing finishes its current synchronous step first.
  if (r->Running)
    r->StopRequested = true;
  else
    DestroyRoot(r);
}

void TaskScheduler::Stop(TaskHandle h) {
  for (auto& r : roots_)
    if (r->Id == h.Id && !r->Finished) StopRoot(r.get());
  Reap();
}

// Also drops the owner's delayed calls. If one of its tasks is executing, that task ends when its
// current step returns.
void TaskScheduler::StopOwner(const void* owner) {
  for (auto& r : roots_)
    if (r->Owner == owner && !r->Finished) StopRoot(r.get());
  CancelInvokes(owner);
  Reap();
}

void TaskScheduler::StopAll() {
  for (auto& r : roots_) StopRoot(r.get());
  for (auto& d : delayed_) d.Cancelled = true;
  Reap();
}

size_t TaskScheduler::TaskCount() const {
  size_t n = 0;
  // Finished entries can linger until Reap, so the list's size would be too high.
  for (auto& r : roots_) n += r->Finished ? 0 : 1;
  return n;
}

size_t TaskScheduler::TaskCount(const void* owner) const {
  size_t n = 0;
  for (auto& r : roots_) n += (!r->Finished && r->Owner == owner) ? 1 : 0;
  return n;
}

bool TaskScheduler::Ready(const RootTask& r, WaitKind phase) const {
  if (r.Finished || r.Running || r.StopRequested) return false;
  // Frame waits resume from the next frame on; step and end-of-frame waits from the next pass.
  bool nextPass = r.Stamp < pass_;
  // A wait made in frame 7 can end in frame 8 at the earliest, even one of 0 seconds.
  bool nextFrame = r.Frame < frame_;
  switch (r.Wait) {
    case WaitKind::NextFrame: return phase == WaitKind::NextFrame && nextFrame;
    case WaitKind::EndOfFrame: return phase == WaitKind::EndOfFrame && nextPass;
    case WaitKind::PhysicsStep: return phase == WaitKind::PhysicsStep && nextPass;
    // Timed waits, operations and conditions all resume in the frame phase. With the slack, a
    // clock at 0.9999999 meets a deadline of 1.0.
    case WaitKind::GameSeconds: return phase == WaitKind::NextFrame && nextFrame && gameTime_ + kTimeSlack >= r.Until;
    case WaitKind::RealSeconds: return phase == WaitKind::NextFrame && nextFrame && realTime_ + kTimeSlack >= r.Until;
    case WaitKind::Async:
      return phase == WaitKind::NextFrame && nextFrame &&
             (r.Operation ? r.Operation->IsDone() : (r.RawOperation ? r.RawOperation->IsDone() : true));
    // Tested last, so the condition is not called in other phases or in the frame that registered
    // it.
    case WaitKind::Until: return phase == WaitKind::NextFrame && nextFrame && (!r.Predicate || r.Predicate());
    case WaitKind::None: return false;
  }
  return false;
}

void TaskScheduler::ResumeFramePhase() { RunPass(WaitKind::NextFrame); }
void TaskScheduler::ResumeEndOfFrame() { RunPass(WaitKind::EndOfFrame); }
void TaskScheduler::ResumePhysicsStep() { RunPass(WaitKind::PhysicsStep); }

// Goes through tasks in the order they were started. In the frame phase, delayed calls run after
// the tasks.
void TaskScheduler::RunPass(WaitKind phase) {
  // Waits registered during this pass carry the new number, so Ready does not take them as coming
  // from an earlier pass.
  ++pass_;
  // Tasks started during the pass are appended and wait for the next pass.
  size_t n = roots_.size();
  auto it = roots_.begin();
  for (size_t i = 0; i < n && it != roots_.end(); ++i, ++it)
    if (Ready(**it, phase)) ResumeRoot(it->get());
  if (phase == WaitKind::NextFrame) RunDueCalls();
  ++pass_;
  Reap();
}

void TaskScheduler::RunDueCalls() {
  // Calls added by a running call lie beyond this count and are left for a later pass.
  size_t n = delayed_.size();
  auto it = delayed_.begin();
  for (size_t i = 0; i < n && it != delayed_.end(); ++i, ++it) {
    Delayed& d = *it;
    // A call made in the current frame waits for a later one, even with no delay.
    if (d.Cancelled || d.Frame >= frame_ || gameTime_ + kTimeSlack < d.Due) continue;
    auto fn = d.Fn;  // the call may cancel itself
    // Updated before the call runs. The next time counts from the planned one, so lateness does
    // not add up: due at 2.0 with interval 0.5 but run at 2.1, it is next due at 2.5. Each pass
    // runs an entry at most once, so missed turns are caught up one per frame.
    if (d.Interval > 0)
      d.Due += d.Interval;
    else
      d.Cancelled = true;
    // Like a failing hook or task: logged, and the frame goes on.
    try {
      fn();
    } catch (const std::exception& e) { Log::Exception(std::string("Delayed call failed: ") + e.what()); } catch (...) {
      Log::Exception("Delayed call failed with an unknown exception");
    }
  }
}

// The delay is in game time, and an interval of 0 or less means a single call. Ids come from the
// same counter as task ids.
uint64_t TaskScheduler::Invoke(const void* owner, std::function<void()> fn, double delay, double interval) {
  uint64_t id = nextId_++;
  delayed_.push_back({id, owner, std::move(fn), gameTime_ + delay, interval, frame_});
  return id;
}

// Only marks the entry, so a call can cancel itself while RunDueCalls is at it; Reap erases it
// later.
void TaskScheduler::CancelInvoke(uint64_t id) {
  for (auto& d : delayed_)
    if (d.Id == id) d.Cancelled = true;
}

void TaskScheduler::CancelInvokes(const void* owner) {
  for (auto& d : delayed_)
    if (d.Owner == owner) d.Cancelled = true;
}

bool TaskScheduler::IsInvoking(const void* owner) const {
  // Cancelled entries may still be in the list, and a single call already counts as cancelled
  // while it runs.
  for (auto& d : delayed_)
    if (d.Owner == owner && !d.Cancelled) return true;
  return false;
}

}  // namespace tv
