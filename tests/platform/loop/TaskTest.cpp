/*
 * Checks coroutine tasks owned by components, from start to end. A task runs at once to its first
 * wait, and later frames resume it when that wait is met. It ends by finishing, by throwing, or
 * when its owner is deactivated or destroyed. Delayed and repeating calls are tested here too,
 * since they follow game time in the same way. The driver's frames last 0.02 s, so a wait of 0.1 s
 * takes five of them at normal speed.
 */
#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/loop/Engine.h"

using namespace tv;

namespace {
struct Owner : Component {};

// An operation completed by hand, so the test picks the frame in which the wait is met.
struct Flag : AsyncOperation {
  bool Done = false;
  bool IsDone() const override { return Done; }
};

// The engine comes first because the other members are built from it. The object and its component
// belong to the scene and are held here as plain pointers.
class TaskTest : public testing::Test {
 protected:
  Engine engine;
  HeadlessDriver driver{engine, 0.02};
  GameObject* obj = engine.GetScene().CreateObject("owner");
  Owner* owner = obj->AddComponent<Owner>();
  std::vector<std::string> log;
};
}  // namespace

TEST_F(TaskTest, StartingRunsToTheFirstWait) {
  // The log is passed as a parameter and not captured: a coroutine keeps its parameters, but
  // captures live in the lambda object, which is a temporary here and gone before the task
  // resumes.
  owner->StartTask([](std::vector<std::string>& l) -> Task {
    l.push_back("a");
    co_await NextFrame{};
    l.push_back("b");
  }(log));
  EXPECT_EQ(log, (std::vector<std::string>{"a"}));
  driver.Step(1);
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
}

TEST_F(TaskTest, WaitsResumeWhenTheyShould) {
  struct Case {
    const char* name;
    std::function<Task(int&)> make;
    float timeScale;
    int framesUntilResume;  // frames stepped before the task resumed; -1 = never (within 20)
  };
  Case cases[] = {
      {"next frame",
       [](int& r) -> Task {
         co_await NextFrame{};
         r = 1;
       },
       1, 1},
      {"end of frame",
       [](int& r) -> Task {
         co_await EndOfFrame{};
         r = 1;
       },
       1, 1},
      {"physics step",
       [](int& r) -> Task {
         co_await PhysicsStep{};
         r = 1;
       },
       1, 1},
      {"physics step paused",
       [](int& r) -> Task {
         co_await PhysicsStep{};
         r = 1;
       },
       0, -1},
      {"0.1 game seconds",
       [](int& r) -> Task {
         co_await WaitSeconds{0.1};
         r = 1;
       },
       1, 5},
      {"0 game seconds",
       [](int& r) -> Task {
         co_await WaitSeconds{0};
         r = 1;
       },
       1, 1},
      {"game seconds paused",
       [](int& r) -> Task {
         co_await WaitSeconds{0.1};
         r = 1;
       },
       0, -1},
      {"real seconds paused",
       [](int& r) -> Task {
         co_await WaitRealSeconds{0.1};
         r = 1;
       },
       0, 5},
      {"double speed",
       [](int& r) -> Task {
         co_await WaitSeconds{0.1};
         r = 1;
       },
       2, 3},
  };
  for (auto& c : cases) {
    // A new engine per case keeps clocks and leftover tasks of one case out of the next.
    Engine e;
    HeadlessDriver d(e, 0.02);
    auto* o = e.GetScene().CreateObject("o")->AddComponent<Owner>();
    e.GetTime().TimeScale = c.timeScale;
    int resumed = 0;
    o->StartTask(c.make(resumed));
    int frames = 0;
    // Frames are counted until the task sets its flag. At double speed game time grows by 0.04 s a
    // frame: 0.08 after two frames is too early, 0.12 after three is enough. A wait of 0 seconds
    // still costs one frame.
    while (!resumed && frames < 20) {
      d.Step(1);
      ++frames;
    }
    EXPECT_EQ(resumed ? frames : -1, c.framesUntilResume) << c.name;
  }
}

TEST_F(TaskTest, AsyncWaitResumesInTheFrameAfterDone) {
  auto op = std::make_shared<Flag>();
  int stage = 0;
  owner->StartTask([](std::shared_ptr<Flag> f, int& s) -> Task {
    co_await WaitFor{f};
    s = 1;
  }(op, stage));
  driver.Step(3);
  EXPECT_EQ(stage, 0);
  // The operation is shared between test and task, so setting the flag here is seen by the wait at
  // the next frame.
  op->Done = true;
  driver.Step(1);
  EXPECT_EQ(stage, 1);
}

TEST_F(TaskTest, SubTasksRunInsideTheirCaller) {
  auto sub = [](std::vector<std::string>& l) -> Task {
    l.push_back("sub-start");
    co_await NextFrame{};
    l.push_back("sub-end");
  };
  owner->StartTask([](std::vector<std::string>& l, decltype(sub) s) -> Task {
    co_await s(l);
    l.push_back("after-sub");
  }(log, sub));
  EXPECT_EQ(log, (std::vector<std::string>{"sub-start"}));
  // One step finishes the sub-task and continues its caller in the same frame, with no extra frame
  // for the return.
  driver.Step(1);
  EXPECT_EQ(log, (std::vector<std::string>{"sub-start", "sub-end", "after-sub"}));
  EXPECT_EQ(engine.GetScene().Tasks().TaskCount(), 0u);
}

TEST_F(TaskTest, SeveralTasksPerOwnerAndDeactivationStopsThem) {
  int a = 0, b = 0;
  auto loop = [](int& n) -> Task {
    for (;;) {
      ++n;
      co_await NextFrame{};
    }
  };
  owner->StartTask(loop(a));
  owner->StartTask(loop(b));
  driver.Step(2);
  // One pass ran at the start and one in each of the two frames.
  EXPECT_EQ(a, 3);
  EXPECT_EQ(b, 3);
  obj->SetActive(false);
  EXPECT_EQ(engine.GetScene().Tasks().TaskCount(owner), 0u);
  obj->SetActive(true);
  driver.Step(2);
  // Activating the owner again doesn't bring its stopped tasks back, so the count stays where it
  // was.
  EXPECT_EQ(a, 3);
}

TEST_F(TaskTest, ATaskThatDeactivatesItsOwnerFinishesTheCurrentStep) {
  int after = 0, later = 0;
  owner->StartTask([](GameObject* o, int& a, int& l) -> Task {
    co_await NextFrame{};
    // Stopping a task from within can't cut off the code that is running; it takes effect at the
    // next wait, which is not resumed.
    o->SetActive(false);
    a = 1;  // still runs: the step completes
    co_await NextFrame{};
    l = 1;
  }(obj, after, later));
  driver.Step(3);
  EXPECT_EQ(after, 1);
  EXPECT_EQ(later, 0);
}

TEST_F(TaskTest, DestroyStopsTasksAndStartingOnInactiveDoesNothing) {
  int n = 0;
  owner->StartTask([](int& c) -> Task {
    for (;;) {
      co_await NextFrame{};
      ++c;
    }
  }(n));
  // Destruction is deferred: the object still gets the rest of the coming frame, which accounts
  // for the single increment.
  engine.GetScene().Destroy(obj);
  driver.Step(3);
  EXPECT_EQ(n, 1);  // ran in the destroy frame, then gone
  GameObject* idle = engine.GetScene().CreateObject("idle");
  idle->SetActive(false);
  auto* o2 = idle->AddComponent<Owner>();
  int ran = 0;
  // The body must not run even up to its first wait, so the task has to stay suspended until the
  // owner accepts it. The result converts to false when it is refused.
  EXPECT_FALSE(o2->StartTask([](int& r) -> Task {
    r = 1;
    co_return;
  }(ran)));
  EXPECT_EQ(ran, 0);
}

TEST_F(TaskTest, DelayedAndRepeatingCallsRunOnGameTime) {
  int once = 0, repeat = 0;
  owner->Invoke([&] { ++once; }, 0.1);
  owner->InvokeRepeating([&] { ++repeat; }, 0.1, 0.2);
  // Four frames reach 0.08 s, just short of the delay.
  driver.Step(4);
  EXPECT_EQ(once, 0);
  driver.Step(1);  // t = 0.1
  EXPECT_EQ(once, 1);
  EXPECT_EQ(repeat, 1);
  engine.GetTime().TimeScale = 0;
  driver.Step(50);
  EXPECT_EQ(repeat, 1);  // frozen while paused
  engine.GetTime().TimeScale = 1;
  // Ten frames add 0.2 s of game time, one repeat interval after the first call at 0.1. The 50
  // paused frames add nothing.
  driver.Step(10);  // t = 0.3
  EXPECT_EQ(repeat, 2);
  owner->CancelInvokes();
  driver.Step(20);
  EXPECT_EQ(repeat, 2);
  EXPECT_EQ(once, 1);
}

TEST_F(TaskTest, ExceptionsEndTheTaskWithALogLine) {
  Log::Capture cap;
  // The throw happens on resumption inside the frame loop, where no caller of StartTask could
  // catch it. It becomes a log entry and the task is removed.
  owner->StartTask([]() -> Task {
    co_await NextFrame{};
    throw std::runtime_error("download broke");
  }());
  driver.Step(2);
  EXPECT_TRUE(cap.Contains(LogType::Exception, "download broke"));
  EXPECT_EQ(engine.GetScene().Tasks().TaskCount(), 0u);
}

TEST_F(TaskTest, AFailingDelayedCallIsLoggedAndTheFrameGoesOn) {
  Log::Capture cap;
  int after = 0, repeats = 0;
  owner->InvokeRepeating(
      [&] {
        ++repeats;
        throw std::runtime_error("bad timer");
      },
      0, 0.02);
  owner->Invoke([&] { ++after; }, 0);
  EXPECT_NO_THROW(driver.Step(3));
  EXPECT_TRUE(cap.Contains(LogType::Exception, "bad timer"));
  EXPECT_EQ(after, 1);  // the call queued behind the failing one still ran
  // A call that throws keeps its place in the schedule: with no delay and a period of 0.02 s it
  // fires once in each of the three frames.
  EXPECT_EQ(repeats, 3);
  EXPECT_EQ(engine.GetTime().FrameCount, 3);  // every frame reached its end
}
