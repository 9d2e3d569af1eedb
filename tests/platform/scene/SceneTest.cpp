/*
 * Checks object and component lifecycles, lookups, scene changes and transforms by stepping a real
 * engine without a window. Recorder components append "label:hook" strings through gEvents, which
 * the fixture points at its own vector for the length of one test. A test usually builds its
 * objects, clears the vector to drop the set-up hooks, steps the engine and compares the exact
 * order. Helper components destroy or wake objects from inside a hook, to show that a running pass
 * survives such changes. The transform tests record nothing and build their own engine.
 */
#include <gtest/gtest.h>

#include <utility>

#include "platform/core/Log.h"
#include "platform/loop/Engine.h"
#include "platform/scene/Layers.h"

using namespace tv;

namespace {
// Hooks take no arguments, so this is how a Recorder reaches the vector of the running test. It is
// null outside a SceneTest.
std::vector<std::string>* gEvents = nullptr;

struct Recorder : Component {
  std::string Label;
  explicit Recorder(std::string l = "r") : Label(std::move(l)) {}
  void Note(const char* what) {
    // The fixture's engine is destroyed after TearDown has cleared gEvents, so a hook that runs
    // that late must find null here and record nothing.
    if (gEvents) gEvents->push_back(Label + ":" + what);
  }
  void OnCreate() override { Note("create"); }
  void OnActivate() override { Note("activate"); }
  void OnDeactivate() override { Note("deactivate"); }
  void OnFirstFrame() override { Note("first"); }
  void OnFrame() override { Note("frame"); }
  void OnDestroy() override { Note("destroy"); }
};

// Reads another component's state in its create hook (as managers read Instance fields).
struct Peer : Component {
  // Set by the test after AddComponent returns, so an activation that ran inside AddComponent
  // would see null and leave SawOtherCreated false.
  Recorder* Other = nullptr;
  bool SawOtherCreated = false;
  void OnActivate() override { SawOtherCreated = Other && Other->IsCreated(); }
};

// Destroys another object at once from its frame hook.
struct ImmediateKiller : Component {
  GameObject* Victim = nullptr;
  void OnFrame() override {
    // Clearing Victim before the call makes this a single kill and leaves no dangling pointer for
    // the next frame.
    if (Victim) GetScene().DestroyImmediate(std::exchange(Victim, nullptr));
  }
};

// Takes its child down at once from its own destroy hook.
struct ChildSweeper : Component {
  GameObject* Child = nullptr;
  void OnDestroy() override { GetScene().DestroyImmediate(Child); }
};

class SceneTest : public testing::Test {
 protected:
  void SetUp() override { gEvents = &events; }
  void TearDown() override { gEvents = nullptr; }
  std::vector<std::string> events;
  Engine engine;
  // Bound to the engine's scene when the fixture is built, so engine must stay declared above it.
  Scene& scene = engine.GetScene();
};
}  // namespace

TEST_F(SceneTest, AddComponentRunsCreateThenActivateBeforeReturning) {
  GameObject* a = scene.CreateObject("a");
  a->AddComponent<Recorder>("x");
  EXPECT_EQ(events, (std::vector<std::string>{"x:create", "x:activate"}));
  GameObject* b = scene.CreateObject("b");
  // Switched off before the component is added: creation still runs inside AddComponent, while
  // activation waits for SetActive(true).
  b->SetActive(false);
  events.clear();
  b->AddComponent<Recorder>("y");
  EXPECT_EQ(events, (std::vector<std::string>{"y:create"}));
  b->SetActive(true);
  EXPECT_EQ(events.back(), "y:activate");
}

TEST_F(SceneTest, BatchRunsAllCreatesBeforeAnyActivate) {
  Peer* peer;
  {
    // The batch holds back every hook until its scope ends. Without it, peer would activate inside
    // its own AddComponent, before b or its Recorder existed. The Peer also sits on the earlier
    // object, so it can only see a created Recorder if all creates come before the first activate.
    Scene::Batch batch(scene);
    GameObject* a = scene.CreateObject("a");
    peer = a->AddComponent<Peer>();
    GameObject* b = scene.CreateObject("b");
    auto* r = b->AddComponent<Recorder>("late");
    peer->Other = r;  // filled after AddComponent, as scene assembly does
    EXPECT_TRUE(events.empty());
  }
  EXPECT_TRUE(peer->SawOtherCreated);
}

TEST_F(SceneTest, FirstFrameHookIsDeferredAndPrecedesTheFirstFrameHook) {
  scene.CreateObject("a")->AddComponent<Recorder>("x");
  events.clear();
  HeadlessDriver d(engine);
  d.Step(2);
  // Two steps give two frame events but one first event, which comes at the start of the first
  // step and not inside AddComponent.
  EXPECT_EQ(events, (std::vector<std::string>{"x:first", "x:frame", "x:frame"}));
}

TEST_F(SceneTest, DisabledComponentGetsNoFramesAndNoFirstFrameUntilEnabled) {
  auto* r = scene.CreateObject("a")->AddComponent<Recorder>("x");
  r->SetEnabled(false);
  HeadlessDriver d(engine);
  // Cleared after the disabling, so that only what the two steps add is checked.
  events.clear();
  d.Step(2);
  EXPECT_TRUE(events.empty());
  r->SetEnabled(true);
  d.Step(1);
  // The first-frame hook was postponed, not lost: it runs in the first step after enabling, still
  // ahead of the frame hook.
  EXPECT_EQ(events, (std::vector<std::string>{"x:activate", "x:first", "x:frame"}));
}

TEST_F(SceneTest, DeactivatingAParentDeactivatesChildrenOnce) {
  GameObject* p = scene.CreateObject("p");
  GameObject* c = scene.CreateObject("c", &p->GetTransform());
  c->AddComponent<Recorder>("child");
  // The child is off by its own switch before the parent is toggled. Turning the parent off then
  // adds no second deactivate, and turning it on again does not wake the child, because an object
  // is active only when it and its ancestors are all switched on.
  c->SetActive(false);
  p->SetActive(false);
  p->SetActive(true);
  EXPECT_EQ(events, (std::vector<std::string>{"child:create", "child:activate", "child:deactivate"}));
  EXPECT_FALSE(c->ActiveInHierarchy());
  c->SetActive(true);
  EXPECT_EQ(events.back(), "child:activate");
}

TEST_F(SceneTest, DestroyIsDeferredAndHandlesGoMissingAfterward) {
  GameObject* a = scene.CreateObject("plane");
  GameObject* child = scene.CreateObject("wing", &a->GetTransform());
  auto* r = child->AddComponent<Recorder>("w");
  Ref<GameObject> ra(a);
  Ref<Recorder> rr(r);
  events.clear();
  // Destroy only marks the object. Its handles stay true and it still gets the whole next step,
  // first-frame hook included, before the child's component is deactivated and destroyed along
  // with it.
  scene.Destroy(a);
  EXPECT_TRUE(ra);
  EXPECT_EQ(scene.Find("plane"), a);  // still findable this frame
  HeadlessDriver(engine).Step(1);
  EXPECT_FALSE(ra);
  EXPECT_FALSE(rr);
  EXPECT_EQ(scene.Find("plane"), nullptr);
  EXPECT_EQ(events, (std::vector<std::string>{"w:first", "w:frame", "w:deactivate", "w:destroy"}));
}

TEST_F(SceneTest, DestroyImmediateFromAHookLeavesTheRestOfThePassIntact) {
  GameObject* victim = scene.CreateObject("victim");
  victim->AddComponent<Recorder>("v");
  // The killer is created after the victim and before a and b. When it strikes, the victim has
  // already had its frame hook and two entries are still to come, so removing an earlier entry
  // must not make the pass skip or repeat a later one.
  scene.CreateObject("killer")->AddComponent<ImmediateKiller>()->Victim = victim;
  scene.CreateObject("a")->AddComponent<Recorder>("a");
  scene.CreateObject("b")->AddComponent<Recorder>("b");
  events.clear();
  HeadlessDriver(engine).Step(1);
  EXPECT_EQ(scene.FindIncludingInactive("victim"), nullptr);
  EXPECT_EQ(events, (std::vector<std::string>{"v:first", "a:first", "b:first", "v:frame", "v:deactivate", "v:destroy",
                                              "a:frame", "b:frame"}));
  // The second step shows that the victim is gone from the passes and that a and b do not get
  // another first-frame hook.
  events.clear();
  HeadlessDriver(engine).Step(1);
  EXPECT_EQ(events, (std::vector<std::string>{"a:frame", "b:frame"}));
}

TEST_F(SceneTest, DestroyHookMayDestroyItsOwnChildAtOnce) {
  GameObject* parent = scene.CreateObject("parent");
  GameObject* child = scene.CreateObject("child", &parent->GetTransform());
  child->AddComponent<Recorder>("c");
  // The parent's destroy hook starts a second destruction inside the first. The child must be
  // taken down exactly once, whichever of the two reaches it, so each of its hooks may appear only
  // once in the list.
  parent->AddComponent<ChildSweeper>()->Child = child;
  events.clear();
  scene.DestroyImmediate(parent);
  EXPECT_EQ(scene.ObjectCount(), 0u);
  EXPECT_EQ(events, (std::vector<std::string>{"c:deactivate", "c:destroy"}));
}

TEST_F(SceneTest, DestroyComponentRemovesOnlyIt) {
  GameObject* a = scene.CreateObject("a");
  auto* r = a->AddComponent<Recorder>("x");
  a->AddComponent<Peer>();
  scene.Destroy(r);
  // The lookups follow a full step, by whose end the destroyed component is gone while its owner
  // and the Peer beside it remain.
  HeadlessDriver(engine).Step(1);
  EXPECT_EQ(a->GetComponent<Recorder>(), nullptr);
  EXPECT_NE(a->GetComponent<Peer>(), nullptr);
}

TEST_F(SceneTest, FindSkipsInactiveUnlessAsked) {
  GameObject* e = scene.CreateObject("Explosion");
  e->SetActive(false);
  EXPECT_EQ(scene.Find("Explosion"), nullptr);
  EXPECT_EQ(scene.FindIncludingInactive("Explosion"), e);
}

TEST_F(SceneTest, TagsLayersAndComponentLookups) {
  GameObject* tip = scene.CreateObject("tip");
  tip->SetTag("WeakPart");
  // AddTag puts a further tag beside the main one: Tag() still gives "WeakPart", while HasTag
  // answers for both.
  tip->AddTag("UnbreakablePart");
  EXPECT_EQ(tip->Tag(), "WeakPart");
  EXPECT_TRUE(tip->HasTag("UnbreakablePart"));
  EXPECT_TRUE(tip->HasTag("WeakPart"));
  EXPECT_FALSE(tip->HasTag("Water"));
  Layers::SetName(8, "Planes");
  EXPECT_EQ(Layers::NameToLayer("Planes"), 8);
  EXPECT_EQ(Layers::NameToLayer("Nope"), -1);
  // A mask has one bit for each layer number: "Default" is layer 0 and gives 0x1, "Planes" is
  // layer 8 and gives 0x100, together 0x101.
  EXPECT_EQ(Layers::GetMask({"Default", "Planes"}), 0x101u);

  GameObject* root = scene.CreateObject("root");
  GameObject* mid = scene.CreateObject("mid", &root->GetTransform());
  GameObject* leaf = scene.CreateObject("leaf", &mid->GetTransform());
  auto* r = leaf->AddComponent<Recorder>();
  EXPECT_EQ(root->GetComponentInChildren<Recorder>(), r);
  EXPECT_EQ(leaf->GetComponentInParent<Recorder>(), r);
  // Leaf's own switch stays on, but an inactive ancestor is enough to hide it from the plain
  // search. Passing true looks through inactive objects too.
  mid->SetActive(false);
  EXPECT_EQ(root->GetComponentInChildren<Recorder>(), nullptr);
  EXPECT_EQ(root->GetComponentInChildren<Recorder>(true), r);
  // The path starts below the searched transform, so root's name is not part of it, and the
  // inactive mid does not block it.
  EXPECT_EQ(root->GetTransform().Find("mid/leaf"), &leaf->GetTransform());
}

TEST_F(SceneTest, InstantiateBuildsFreshCopiesWithHooksDone) {
  // A template is a function that assembles the object anew on each call. It sets no position
  // itself, so the pose checked below comes from Instantiate.
  TemplateBuilder build = [](Scene& s, Transform* parent) {
    GameObject* o = s.CreateObject("ring", parent);
    o->AddComponent<Recorder>("ring");
    return o;
  };
  GameObject* a = scene.Instantiate(build, Vector3{1, 2, 3}, Quaternion::Identity());
  GameObject* b = scene.Instantiate(build);
  EXPECT_NE(a, b);
  EXPECT_EQ(a->GetTransform().Position(), (Vector3{1, 2, 3}));
  EXPECT_EQ(events, (std::vector<std::string>{"ring:create", "ring:activate", "ring:create", "ring:activate"}));
}

TEST_F(SceneTest, SceneChangeKeepsPersistentRoots) {
  // Registering only stores the function; LoadScene runs it to fill the new scene. The scene
  // reference stays usable across the load, since the same Scene object is emptied and refilled.
  engine.RegisterScene("next", [](Scene& s) { s.CreateObject("fresh"); });
  GameObject* keep = scene.CreateObject("ADManager");
  keep->SetPersistent(true);
  scene.CreateObject("gone");
  Ref<GameObject> rk(keep);
  engine.LoadScene("next");
  EXPECT_TRUE(rk);
  EXPECT_EQ(scene.Find("gone"), nullptr);
  EXPECT_NE(scene.Find("fresh"), nullptr);
}

TEST_F(SceneTest, HookExceptionsAreLoggedNotFatal) {
  struct Thrower : Component {
    void OnFrame() override { throw std::runtime_error("bad frame"); }
  };
  // The thrower is created first, so its exception comes before the Recorder's turn in each pass.
  // The Recorder still gets both frames, and the log names the hook and the object.
  scene.CreateObject("t")->AddComponent<Thrower>();
  scene.CreateObject("after")->AddComponent<Recorder>("after");
  events.clear();
  Log::Capture cap;
  HeadlessDriver(engine).Step(2);
  EXPECT_TRUE(cap.Contains(LogType::Exception, "OnFrame of a component on t failed: bad frame"));
  EXPECT_EQ(events, (std::vector<std::string>{"after:first", "after:frame", "after:frame"}))
      << "the rest of each pass still runs";
}

TEST_F(SceneTest, PassesReachWhatTheClassOverridesAndFollowChangesMadeDuringThem) {
  // Wakes a sleeping object that was made after it, and makes a new one, from its frame hook.
  struct Waker : Component {
    GameObject* Sleeper = nullptr;
    void OnFrame() override {
      gEvents->push_back("waker:frame");
      if (Sleeper) std::exchange(Sleeper, nullptr)->SetActive(true);
      // Searches inactive objects as well, so a "late" that is merely switched off counts as
      // present and no second one is made.
      if (GetScene().FindIncludingInactive("late") == nullptr)
        GetScene().CreateObject("late")->AddComponent<Recorder>("late");
    }
  };
  // Declares no hook of its own: the frame hook it inherits from Recorder must still be found and
  // called.
  struct Inherited : Recorder {
    Inherited() : Recorder("inherited") {}
  };
  struct LateOnly : Component {
   protected:
    // Overridden as a protected member, which must not keep the engine from calling it.
    void OnLateFrame() override { gEvents->push_back("late-only:late"); }
  };
  auto* waker = scene.CreateObject("waker")->AddComponent<Waker>();
  GameObject* sleeper = scene.CreateObject("sleeper");
  sleeper->AddComponent<Recorder>("z");
  scene.CreateObject("inherited")->AddComponent<Inherited>();
  scene.CreateObject("late-only")->AddComponent<LateOnly>();
  HeadlessDriver d(engine);
  d.Step(1);  // everyone has had a first frame
  // The first step's waker made "late". Switching it off keeps it quiet in the next step, yet its
  // presence stops the waker from making another.
  scene.FindIncludingInactive("late")->SetActive(false);
  sleeper->SetActive(false);
  waker->Sleeper = sleeper;
  events.clear();
  d.Step(1);
  // There is no "z:first", because z had its first-frame hook in the earlier step and waking does
  // not bring it back.
  EXPECT_EQ(events,
            (std::vector<std::string>{"waker:frame", "z:activate", "z:frame", "inherited:frame", "late-only:late"}))
      << "woken later in the pass, it runs in it";
  // With "late" really gone, the waker makes a new one during the next frame pass.
  scene.DestroyImmediate(scene.FindIncludingInactive("late"));
  events.clear();
  d.Step(2);
  // In the first step the new object is created and activated at once but gets no frame. The
  // second step opens with "late:first", and "late:frame" then follows the objects created before
  // it. The late-frame hook runs after all frame hooks in both steps.
  EXPECT_EQ(events, (std::vector<std::string>{"waker:frame", "late:create", "late:activate", "z:frame",
                                              "inherited:frame", "late-only:late", "late:first", "waker:frame",
                                              "z:frame", "inherited:frame", "late:frame", "late-only:late"}))
      << "made during a pass, it waits for the next frame's first-frame pass";
}

TEST(TransformTest, WorldLocalPoseAndReparenting) {
  Engine engine;
  Scene& s = engine.GetScene();
  Transform& p = s.CreateObject("p")->GetTransform();
  Transform& c = s.CreateObject("c")->GetTransform();
  p.SetPosition({10, 0, 0});
  // A yaw of 90 degrees turns p's forward from +z to world +x and its right from +x to world -z;
  // the numbers below follow from this.
  p.SetRotation(Quaternion::Euler(0, 90, 0));
  c.SetPosition({10, 0, 5});

  c.SetParent(&p, true);  // keeps the world pose
  EXPECT_NEAR((c.Position() - Vector3{10, 0, 5}).Magnitude(), 0, 1e-4f);
  // In world axes c lies (0, 0, 5) from p. World +z is p's left, so the same offset in p's axes is
  // -5 along x.
  EXPECT_NEAR((c.LocalPosition() - Vector3{-5, 0, 0}).Magnitude(), 0, 1e-4f);

  c.SetParent(nullptr, true);
  c.SetLocalPosition({0, 0, 1});
  c.SetParent(&p, false);  // keeps the local pose, moves with the parent
  // One unit along p's forward is world +x, so c ends at 10 + 1 = 11.
  EXPECT_NEAR((c.Position() - Vector3{11, 0, 0}).Magnitude(), 0, 1e-4f);

  Vector3 local{1, 2, 3};
  EXPECT_NEAR((p.InverseTransformPoint(p.TransformPoint(local)) - local).Magnitude(), 0, 1e-4f);
  EXPECT_NEAR((p.InverseTransformDirection(p.TransformDirection(local)) - local).Magnitude(), 0, 1e-4f);
  EXPECT_NEAR((p.Forward() - Vector3{1, 0, 0}).Magnitude(), 0, 1e-5f);

  // Code that keeps something derived from a pose can compare versions, so the child's number has
  // to grow even though only its parent was moved.
  uint64_t v = c.PoseVersion();
  p.SetPosition({0, 0, 0});
  EXPECT_GT(c.PoseVersion(), v);  // a parent move is a child move
}

TEST(TransformTest, RotateAndLookAt) {
  Engine engine;
  Transform& t = engine.GetScene().CreateObject("t")->GetTransform();
  t.SetRotation(Quaternion::Euler(0, 90, 0));
  t.Rotate(Vector3::Right(), 90, Space::Self);  // own right is world -z: nose goes down
  EXPECT_NEAR((t.Forward() - Vector3{0, -1, 0}).Magnitude(), 0, 1e-4f);
  t.SetRotation(Quaternion::Identity());
  t.Rotate(Vector3::Up(), 90, Space::World);
  EXPECT_NEAR((t.Forward() - Vector3{1, 0, 0}).Magnitude(), 0, 1e-4f);

  t.SetPosition({0, 0, 0});
  t.LookAt(Vector3{0, 10, 10});
  // Looking up is a negative pitch, and angles are reported from 0 to 360, so -45 reads as 315.
  EXPECT_NEAR(t.EulerAngles().x, 315.0f, 1e-3f);  // looking up 45 degrees
  EXPECT_NEAR(t.Right().y, 0.0f, 1e-5f);
}

TEST(TransformTest, CannotParentUnderOwnChild) {
  Engine engine;
  Scene& s = engine.GetScene();
  Transform& a = s.CreateObject("a")->GetTransform();
  Transform& b = s.CreateObject("b", &a)->GetTransform();
  Log::Capture cap;
  // b is already a's child, so this would close a loop. The call is refused with a logged error
  // instead of an exception, and a stays a root.
  a.SetParent(&b);
  EXPECT_EQ(a.Parent(), nullptr);
  EXPECT_TRUE(cap.Contains(LogType::Error, "under itself"));
}
