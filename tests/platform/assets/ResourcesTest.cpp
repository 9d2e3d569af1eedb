#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/assets/Resources.h"
#include "platform/core/Log.h"
#include "platform/loop/Engine.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"

namespace tv {
namespace {

// A template whose preparation records the thread it ran on and may be held back or fail.
struct Prepared {
  std::once_flag Once;
  std::atomic<bool> Release{true};
  std::atomic<int> Runs{0};
  std::thread::id RanOn;
  bool Fail = false;

  void Make() {
    std::call_once(Once, [this] {
      while (!Release.load()) std::this_thread::yield();
      RanOn = std::this_thread::get_id();
      ++Runs;
      if (Fail) throw std::runtime_error("no grid");
    });
  }
  void Register(Resources& res, const std::string& name) {
    res.RegisterTemplate(
        name,
        [this, name](Scene& s, Transform* parent) {
          Make();
          return s.CreateObject(name, parent);
        },
        [this] { Make(); });
  }
};

int FramesUntilDone(Resources& res, ResourceRequest& r) {
  int frames = 0;
  while (!r.IsDone() && frames < 100) {
    res.AdvanceRequests();
    ++frames;
  }
  return frames;
}

TEST(Resources, AnAsynchronousLoadPreparesTheTemplateOnAWorkerInItsFixedFrames) {
  Resources res;
  Prepared chunk;
  chunk.Register(res, "LOD X1 Y2");
  // However slow the worker, the request is done on its own frame, the preparation finished.
  chunk.Release = false;
  auto request = res.LoadAsync("LOD X1 Y2", 3);
  res.AdvanceRequests();
  res.AdvanceRequests();
  EXPECT_FALSE(request->IsDone());
  chunk.Release = true;
  res.AdvanceRequests();
  ASSERT_TRUE(request->IsDone());
  EXPECT_EQ(chunk.Runs.load(), 1);
  EXPECT_NE(chunk.RanOn, std::this_thread::get_id());
  // Building it afterwards only attaches what was made.
  Engine engine;
  ASSERT_NE(request->Template(), nullptr);
  EXPECT_NE(engine.GetScene().Instantiate(*request->Template()), nullptr);
  EXPECT_EQ(chunk.Runs.load(), 1);
}

TEST(Resources, TemplatesWithoutPreparationAndPreparationsThatFail) {
  Resources res;
  int built = 0;
  res.RegisterTemplate("plain", [&](Scene& s, Transform* parent) {
    ++built;
    return s.CreateObject("plain", parent);
  });
  auto plain = res.LoadAsync("plain", 2);
  EXPECT_EQ(FramesUntilDone(res, *plain), 2);
  ASSERT_NE(plain->Template(), nullptr);

  // A failed preparation is logged with the resource's name; the request still completes.
  Prepared broken;
  broken.Fail = true;
  broken.Register(res, "LOD X0 Y0");
  Log::Capture log;
  auto r = res.LoadAsync("LOD X0 Y0", 1);
  EXPECT_EQ(FramesUntilDone(res, *r), 1);
  EXPECT_TRUE(log.Contains(LogType::Error, "Preparing resource LOD X0 Y0 failed: no grid"));
  EXPECT_NE(r->Template(), nullptr);

  // Registering a name again without a preparation drops the old one.
  Prepared replaced;
  replaced.Register(res, "plain");
  res.RegisterTemplate("plain", [](Scene& s, Transform* parent) { return s.CreateObject("plain", parent); });
  res.PrepareTemplates({"plain"});
  EXPECT_EQ(replaced.Runs.load(), 0);
}

TEST(Resources, PrepareTemplatesMakesEveryNamedOneOnce) {
  Resources res;
  std::vector<std::unique_ptr<Prepared>> chunks;
  std::vector<std::string> names;
  for (int i = 0; i < 12; ++i) {
    chunks.push_back(std::make_unique<Prepared>());
    names.push_back("PRELOAD X" + std::to_string(i) + " Y0");
    chunks.back()->Register(res, names.back());
  }
  names.push_back("not registered");
  res.PrepareTemplates(names);
  res.PrepareTemplates(names);
  for (const auto& c : chunks) EXPECT_EQ(c->Runs.load(), 1);
}

}  // namespace
}  // namespace tv
