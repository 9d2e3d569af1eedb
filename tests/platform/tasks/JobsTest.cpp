/*
 * Checks two ways of moving work off the main thread: ParallelFor, which returns only when every
 * index has run, and Job, which runs one function in the background and hands over its result or
 * exception in Take. The staged-task test joins a Job to the engine's frame steps.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/loop/Engine.h"
#include "platform/tasks/Jobs.h"

using namespace tv;

TEST(Jobs, ParallelForRunsEveryIndexOnceOverSeveralThreads) {
  for (size_t count : {size_t{0}, size_t{1}, size_t{7}, size_t{1000}}) {
    std::vector<std::atomic<int>> runs(count);
    std::mutex m;
    std::set<std::thread::id> threads;
    Jobs::ParallelFor(count, [&](size_t i) {
      runs[i].fetch_add(1);
      // Slows each item down, so that one thread cannot finish them all before the others join in.
      if (count > 1) std::this_thread::sleep_for(std::chrono::microseconds(50));
      std::lock_guard<std::mutex> lock(m);
      threads.insert(std::this_thread::get_id());
    });
    for (size_t i = 0; i < count; ++i) EXPECT_EQ(runs[i].load(), 1) << count << " items, index " << i;
    if (count == 1000 && Jobs::Workers() > 1) { EXPECT_GT(threads.size(), 1u) << "the work is shared"; }
  }
}

TEST(Jobs, ParallelForRunsEverythingBeforeItRethrowsTheFirstFailure) {
  std::atomic<int> ran{0};
  EXPECT_THROW(Jobs::ParallelFor(200,
                                 [&](size_t i) {
                                   ran.fetch_add(1);
                                   // Indexes 3, 53, 103 and 153 throw. The caller gets one
                                   // exception, and only after all 200 have run.
                                   if (i % 50 == 3) throw std::runtime_error("cell " + std::to_string(i));
                                 }),
               std::runtime_error);
  EXPECT_EQ(ran.load(), 200) << "nothing is left running behind the caller's back";
}

TEST(Jobs, ParallelForNestsInsideAJob) {
  auto job = Job<int>::Start([] {
    std::atomic<int> sum{0};
    Jobs::ParallelFor(100, [&](size_t i) { sum.fetch_add(static_cast<int>(i)); });
    return sum.load();
  });
  // 0 + 1 + ... + 99 = 4950. ParallelFor must finish even when called from a job that already
  // occupies a worker.
  EXPECT_EQ(job->Take(), 4950);
}

TEST(Jobs, AStagedTaskWaitsForAJobAndTakesItsResultOnTheMainThread) {
  struct Owner : Component {};
  Engine engine;
  Owner* owner = engine.GetScene().CreateObject("owner")->AddComponent<Owner>();
  std::atomic<bool> release{false};
  auto job = Job<std::string>::Start([&] {
    while (!release.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return std::string("heights");
  });
  std::string got;
  std::thread::id resumedOn;
  // The lambda captures nothing: it is gone before the coroutine resumes, so captures would
  // dangle, while parameters live in the coroutine's frame.
  owner->StartTask([](std::shared_ptr<Job<std::string>> j, std::string& out, std::thread::id& on) -> Task {
    co_await WaitFor(j);
    on = std::this_thread::get_id();
    out = j->Take();
  }(job, got, resumedOn));
  HeadlessDriver driver(engine);
  driver.Step(3);
  EXPECT_TRUE(got.empty()) << "still working";
  release = true;
  // With the job surely done, a single step is enough to resume the task.
  job->Wait();
  driver.Step(1);
  EXPECT_EQ(got, "heights");
  EXPECT_EQ(resumedOn, std::this_thread::get_id());
}

TEST(Jobs, AFailingJobThrowsWhereItsResultIsTaken) {
  auto job = Job<int>::Start([]() -> int { throw std::runtime_error("no grid"); });
  // Wait does not throw, and a failed job counts as done; the exception is kept for Take.
  job->Wait();
  EXPECT_TRUE(job->IsDone());
  EXPECT_THROW(job->Take(), std::runtime_error);
}
