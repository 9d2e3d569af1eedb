#pragma once
#include <atomic>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "platform/tasks/Task.h"

namespace tv {

// Work for worker threads: computations that touch no scene object (generating heights,
// painting pixels, decoding files). What a job makes is handed to the main thread: a staged task
// waits for it like any async operation (`co_await WaitFor(job)`) and takes its result there,
// or the main thread waits for it where it first needs it.
namespace Jobs {

// Threads the work is spread over (the hardware's, less the main thread; 1 to 8).
int Workers();

// Runs body(i) for every i in [0, count) on the workers and on the calling thread, and returns
// when all have run; the calls for different i must not share anything they write. The first
// exception a call throws is thrown here, once every call has run.
void ParallelFor(size_t count, const std::function<void(size_t)>& body);

// Runs fn on a worker (a detail: Start wraps it).
void Post(std::function<void()> fn);

}  // namespace Jobs

// One function run on a worker. Done, it holds the function's result or its exception.
template <class T>
class Job final : public AsyncOperation {
 public:
  bool IsDone() const override { return done_.load(std::memory_order_acquire); }
  // Blocks until done; the result moves out to the caller (once), or its exception is thrown.
  T Take() {
    Wait();
    if (error_) std::rethrow_exception(error_);
    return std::move(*result_);
  }
  void Wait() const { done_.wait(false, std::memory_order_acquire); }

  // Starts fn() on a worker.
  template <class F>
  static std::shared_ptr<Job> Start(F fn) {
    auto job = std::make_shared<Job>();
    Jobs::Post([job, fn = std::move(fn)]() mutable {
      try {
        job->result_.emplace(fn());
      } catch (...) { job->error_ = std::current_exception(); }
      job->done_.store(true, std::memory_order_release);
      job->done_.notify_all();
    });
    return job;
  }

 private:
  std::optional<T> result_;
  std::exception_ptr error_;
  std::atomic<bool> done_{false};
};

}  // namespace tv
