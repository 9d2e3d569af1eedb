/*
 * Exercises the engine's frame loop: the order of phases, the number of physics steps for a given
 * time scale, posted work, focus and quit events, and scene loading. Small components and a system
 * record which hooks ran, and a headless driver advances frames of a fixed length, so the expected
 * counts follow from arithmetic and not from the wall clock.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/core/Log.h"
#include "platform/loop/Engine.h"

using namespace tv;

namespace {
struct StepCounter : Component {
  int Steps = 0, Frames = 0;
  float StepDelta = 0;
  void OnPhysicsStep() override {
    ++Steps;
    // Read inside the physics hook, the delta is the step length and not the frame length.
    StepDelta = Time::DeltaTime();
  }
  void OnFrame() override { ++Frames; }
};

// Records the phase order within one frame.
std::vector<std::string>* gLog;
// The hooks write through gLog without a check, so it must point to a live vector before the first
// frame is stepped.
struct PhaseSystem : EngineSystem {
  void PollEvents(Engine&) override { gLog->push_back("events"); }
  void PhysicsStep(Engine&, float) override { gLog->push_back("simulate"); }
  void UiInput(Engine&) override { gLog->push_back("ui-input"); }
  void UiUpdate(Engine&) override { gLog->push_back("ui-update"); }
  void Render(Engine&) override { gLog->push_back("render"); }
};
struct PhaseComponent : Component {
  void OnPhysicsStep() override { gLog->push_back("step-hook"); }
  void OnFirstFrame() override { gLog->push_back("first-frame"); }
  void OnFrame() override { gLog->push_back("frame"); }
  void OnLateFrame() override { gLog->push_back("late"); }
};
}  // namespace

TEST(FrameLoop, PhasesRunInTheFixedOrder) {
  std::vector<std::string> log;
  gLog = &log;
  Engine e;
  e.AddSystem(std::make_unique<PhaseSystem>());
  auto* c = e.GetScene().CreateObject("c")->AddComponent<PhaseComponent>();
  HeadlessDriver d(e, 0.02);
  d.Step(1);  // the first frame has no step hooks yet: first-frame runs after physics
  // Tasks show where waits resume relative to the hooks.
  c->StartTask([](std::vector<std::string>& l) -> Task {
    co_await NextFrame{};
    l.push_back("task-next-frame");
    co_await EndOfFrame{};
    l.push_back("task-end-of-frame");
  }(log));
  // Drops the entries of the first frame. The task has already run to its first wait by now but
  // has logged nothing yet.
  log.clear();
  d.Step(1);
  std::vector<std::string> expected = {"events",          "step-hook", "simulate", "ui-input", "frame",
                                       "task-next-frame", "ui-update", "late",     "render",   "task-end-of-frame"};
  EXPECT_EQ(log, expected);
  // The vector is local to this test, so the global pointer must not outlive it.
  gLog = nullptr;
}

TEST(FrameLoop, TimeScaleChangesStepCountNotLength) {
  struct Case {
    float scale;
    double frame;
    int frames;
    int steps;
  } cases[] =
      {
          {1.0f, 0.02, 10, 10},     {2.0f, 0.02, 10, 20},
          {0.0f, 0.02, 10, 0},      {0.5f, 0.02, 10, 5},  // fractions carry over
          {1.0f, 1.0 / 60, 60, 50}, {0.25f, 0.02, 8, 2},
          {1.0f, 1.0, 3, 50},  // each frame clamped to the maximum frame duration (1/3 s)
      };
  // Steps are game time divided by 0.02: 10 frames of 0.02 s at scale 0.5 make 0.1 s and 5 steps.
  // Three frames of 1 s are cut to 1/3 s each, which makes 1 s and 50 steps.
  for (auto& c : cases) {
    Engine e;
    auto* sc = e.GetScene().CreateObject("s")->AddComponent<StepCounter>();
    HeadlessDriver d(e, c.frame);
    d.Step(1);  // first frame: first-frame hook
    // Discards whatever the first frame counted, so the total covers the scaled frames alone.
    sc->Steps = 0;
    e.GetTime().TimeScale = c.scale;
    d.Step(c.frames);
    EXPECT_EQ(sc->Steps, c.steps) << "scale " << c.scale << " frame " << c.frame;
    if (c.steps) { EXPECT_FLOAT_EQ(sc->StepDelta, 0.02f); }
  }
}

TEST(FrameLoop, PausedFramesStillRunWithZeroDeltaAndRealTimeAdvances) {
  Engine e;
  auto* sc = e.GetScene().CreateObject("s")->AddComponent<StepCounter>();
  HeadlessDriver d(e, 0.1);
  e.GetTime().TimeScale = 0;
  d.Step(5);
  // A scale of zero stops physics and game time but not the frame hooks. Real time goes on: 5
  // frames of 0.1 s make 0.5 s.
  EXPECT_EQ(sc->Frames, 5);
  EXPECT_EQ(e.GetTime().Delta, 0.0f);
  EXPECT_NEAR(e.GetTime().RealTime, 0.5, 1e-9);
  EXPECT_EQ(e.GetTime().GameTime, 0.0);
  EXPECT_EQ(e.GetTime().FrameCount, 5);
}

TEST(FrameLoop, PostedWorkRunsOnTheNextFrame) {
  Engine e;
  int ran = 0;
  // Posting just queues the callable; it runs when the engine steps, not inside this call.
  e.Post([&] { ++ran; });
  EXPECT_EQ(ran, 0);
  HeadlessDriver(e).Step(1);
  EXPECT_EQ(ran, 1);
}

TEST(FrameLoop, FailingPostedWorkIsLoggedAndTheQueueGoesOn) {
  Engine e;
  Log::Capture cap;
  int ran = 0;
  e.Post([] { throw std::runtime_error("host callback broke"); });
  e.Post([&] { ++ran; });
  // The exception is caught around the single callable, so the second one still runs and the frame
  // completes.
  EXPECT_NO_THROW(HeadlessDriver(e).Step(1));
  EXPECT_TRUE(cap.Contains(LogType::Exception, "host callback broke"));
  EXPECT_EQ(ran, 1);
  EXPECT_EQ(e.GetTime().FrameCount, 1);
}

TEST(FrameLoop, FocusAndQuitReachLiveComponentsOnce) {
  struct Listener : Component {
    std::vector<int> Events;
    void OnFocus(bool f) override { Events.push_back(f ? 1 : 0); }
    void OnQuit() override { Events.push_back(9); }
  };
  Engine e;
  auto* l = e.GetScene().CreateObject("l")->AddComponent<Listener>();
  e.SetFocus(false);
  // Repeating the current focus state sends nothing, and neither does the second shutdown below.
  // Hence one 0, one 1 and one 9.
  e.SetFocus(false);
  e.SetFocus(true);
  e.Shutdown();
  e.Shutdown();
  EXPECT_EQ(l->Events, (std::vector<int>{0, 1, 9}));
}

TEST(FrameLoop, AsyncSceneLoadReportsProgressThenSwaps) {
  Engine e;
  e.RegisterScene("scene_menu", [](Scene& s) { s.CreateObject("GameManager"); });
  e.GetScene().CreateObject("Loader");
  auto op = e.LoadSceneAsync("scene_menu");
  HeadlessDriver d(e);
  std::vector<float> progress;
  // The limit of 20 frames turns a load that never finishes into a failed assertion instead of an
  // endless loop.
  while (!op->IsDone() && progress.size() < 20) {
    progress.push_back(op->Progress());
    d.Step(1);
  }
  ASSERT_TRUE(op->IsDone());
  // Progress stays at 0.9 or below until the operation is done, so a loading bar can't look full
  // before the swap.
  for (float p : progress) EXPECT_LE(p, 0.9f);
  // The loaded scene replaces the old one; objects of the two are not mixed.
  EXPECT_EQ(e.GetScene().Find("Loader"), nullptr);
  EXPECT_NE(e.GetScene().Find("GameManager"), nullptr);
  EXPECT_EQ(e.ActiveSceneName(), "scene_menu");
}
