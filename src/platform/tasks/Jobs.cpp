/*
 * Runs posted functions on a fixed set of threads that share one locked queue. ParallelFor puts a
 * shared Batch on that queue and also works through it on the calling thread. Whoever is free
 * takes the next index, and the caller sleeps until the finished count reaches the total.
 */
#include "platform/tasks/Jobs.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace tv::Jobs {

namespace {

// Started on first use; joined when the program ends.
class Pool {
 public:
  Pool() {
    const unsigned hw = std::thread::hardware_concurrency();
    // An unknown thread count is reported as 0 and gives 1 worker; 4 gives 3, and 16 is capped at
    // 8.
    const int count = std::clamp(static_cast<int>(hw) - 1, 1, 8);
    for (int i = 0; i < count; ++i) threads_.emplace_back([this] { Work(); });
  }
  // Functions still queued are run before the threads end, since Work returns only on an empty
  // queue.
  ~Pool() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
  }
  int Size() const { return static_cast<int>(threads_.size()); }
  void Post(std::function<void()> fn) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      queue_.push_back(std::move(fn));
    }
    wake_.notify_one();
  }

 private:
  void Work() {
    for (;;) {
      std::function<void()> fn;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (queue_.empty()) return;  // stopping, and nothing left to do
        fn = std::move(queue_.front());
        queue_.pop_front();
      }
      // Runs without the lock, so fn may itself Post. An exception leaving fn would end the
      // program; Job and Batch catch theirs.
      fn();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> queue_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

Pool& ThePool() {
  static Pool pool;
  return pool;
}

// A ParallelFor under way: the next index to take and how many calls have finished.
struct Batch {
  size_t Count = 0;
  std::function<void(size_t)> Body;
  std::atomic<size_t> Next{0};
  std::atomic<size_t> Finished{0};
  std::mutex Mutex;
  std::condition_variable AllDone;
  std::exception_ptr Error;

  void Run() {
    // A helper that starts late draws an index past Count and leaves without calling Body.
    for (size_t i; (i = Next.fetch_add(1)) < Count;) {
      try {
        Body(i);
      } catch (...) {
        std::lock_guard<std::mutex> lock(Mutex);
        if (!Error) Error = std::current_exception();
      }
      // fetch_add returns the old value: of 3 calls, the last sees 2. Taking the lock keeps the
      // notification from slipping between the waiter's test and its sleep.
      if (Finished.fetch_add(1) + 1 == Count) {
        std::lock_guard<std::mutex> lock(Mutex);
        AllDone.notify_all();
      }
    }
  }
};

}  // namespace

int Workers() { return ThePool().Size(); }

void Post(std::function<void()> fn) { ThePool().Post(std::move(fn)); }

void ParallelFor(size_t count, const std::function<void(size_t)>& body) {
  if (count == 0) return;
  if (count == 1) {
    body(0);
    return;
  }
  // Shared because a queued helper may start only after ParallelFor has returned.
  auto batch = std::make_shared<Batch>();
  batch->Count = count;
  batch->Body = body;
  // The caller takes a share too, so 3 calls need at most 2 helpers.
  const size_t helpers = std::min(count - 1, static_cast<size_t>(Workers()));
  for (size_t h = 0; h < helpers; ++h) ThePool().Post([batch] { batch->Run(); });
  // Progress does not depend on a free worker, so a body may call ParallelFor itself.
  batch->Run();
  std::unique_lock<std::mutex> lock(batch->Mutex);
  batch->AllDone.wait(lock, [&] { return batch->Finished.load() == count; });
  if (batch->Error) std::rethrow_exception(batch->Error);
}

}  // namespace tv::Jobs
