/*
 * Checks the traffic between the game and its host in both directions. Outgoing calls go through
 * HostBridge to a host that either records them or plays a script. Answers come back through Send,
 * addressed by object name and method, and are delivered only when a frame runs, so the tests send
 * first, then run a frame, then look at the result. The later tests start the whole game through
 * GameHarness, to cover wiping the saved data and the timed adverts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "content/data/HostScriptLoader.h"
#include "host/ADMaker.h"
#include "host/ADManager.h"
#include "host/NClearPackageData.h"
#include "host/NEmailManager.h"
#include "host/PublisherButton.h"
#include "persistence/SaveDataManager.h"
#include "platform/app/HostBridge.h"
#include "platform/app/ScriptHost.h"
#include "platform/core/Log.h"
#include "platform/loop/Engine.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Label.h"
#include "shell/GameManager.h"
#include "support/GameHarness.h"

using namespace tv;
namespace fs = std::filesystem;

namespace {
struct HostCall {
  // The defaulted comparison lets a test match a whole vector of calls at once, so an extra call,
  // a wrong order or a wrong argument all fail it.
  std::string Method;
  std::vector<std::string> Args;
  bool operator==(const HostCall&) const = default;
};

// Records every call; methods it lacks throw, as a host without them would.
class RecordingHost : public Host {
 public:
  // Keeps a reference, so the vector has to outlive the host.
  explicit RecordingHost(std::vector<HostCall>& calls) : calls_(calls) {}
  void Call(const std::string& method, const std::vector<std::string>& args) override {
    // Recorded before the throw, so a failing call still shows up in the list.
    calls_.push_back({method, args});
    if (method == "Missing") throw std::runtime_error("no such method");
  }

 private:
  std::vector<HostCall>& calls_;
};

class HostTest : public testing::Test {
 protected:
  void SetUp() override {
    // The echo switch is global to the process, so TearDown turns it back on for the tests that
    // follow.
    Log::SetEcho(false);
    bridge = &engine.AddSystem(std::make_unique<HostBridge>(std::make_unique<RecordingHost>(calls)));
  }
  void TearDown() override { Log::SetEcho(true); }
  void Frame() { engine.RunFrame(1.0 / 60); }

  // Declared before engine so that it is destroyed after it: the engine owns the bridge, the
  // bridge owns the host, and the host writes into this vector.
  std::vector<HostCall> calls;
  Engine engine;
  HostBridge* bridge = nullptr;
};

// A component that takes one host method on its object.
class Taker : public Component {
 public:
  std::vector<std::string> Got;
  void OnCreate() override {
    // The handler captures this, so it must not be called once the component is gone. The
    // destroyed-target case below depends on that.
    HostBridge::Register(*this, "Ping", [this](const std::string& v) { Got.push_back(v); });
  }
};
}  // namespace

TEST_F(HostTest, AdvertRequestsCallTheHostByNameAndItsCallbackRunsOnce) {
  int done = 0, other = 0;
  ADManager::ShowAD(ADManager::ADName::None);
  EXPECT_TRUE(calls.empty()) << "None is never requested";
  ADManager::ShowAD(ADManager::ADName::RetryAD, [&] { ++other; });
  // Replaces the pending callback of the RetryAD request, which is dropped without being run.
  ADManager::ShowAD(ADManager::ADName::IntroBtnAD, [&] { ++done; });
  EXPECT_EQ(calls, (std::vector<HostCall>{{"RetryAD", {}}, {"IntroBtnAD", {}}}));
  EXPECT_EQ(ADManager::CurrentAD(), ADManager::ADName::IntroBtnAD);
  // The host answers by object name, so an object called ADManager has to be in the scene to take
  // Video_CallBack.
  GameObject* manager = engine.GetScene().Find("ADManager");
  ASSERT_NE(manager, nullptr);
  EXPECT_TRUE(manager->IsPersistent());

  // Both reports are queued before the one frame that delivers them, so the first must use up the
  // callback before the second is handled.
  for (int i = 0; i < 2; ++i) bridge->Send("ADManager", "Video_CallBack", "");
  Frame();
  EXPECT_EQ(done, 1) << "a host that reports the end twice pays out once";
  EXPECT_EQ(other, 0) << "only the last request's callback runs";

  // A host without the method, or failing in it, never reaches the game.
  EXPECT_FALSE(HostBridge::Call("Missing", {"a"}));
  // An exception in the host comes back as false. RecordingHost throws only for "Missing", so this
  // call reports true.
  EXPECT_TRUE(HostBridge::Call("Present"));
}

TEST_F(HostTest, CallsBackReachOnlyActiveObjectsOfThatNameThatTakeTheMethod) {
  GameObject* a = engine.GetScene().CreateObject("Target");
  Taker* taker = a->AddComponent<Taker>();
  GameObject* inactive = engine.GetScene().CreateObject("Sleeping");
  Taker* sleeping = inactive->AddComponent<Taker>();
  // The object does take Ping, so its message is dropped for being inactive and not for want of a
  // handler.
  inactive->SetActive(false);
  Log::Capture log;
  bridge->Send("Target", "Ping", "1");
  bridge->Send("Target", "Pong", "2");    // a method it does not take
  bridge->Send("Nobody", "Ping", "3");    // no such object
  bridge->Send("Sleeping", "Ping", "4");  // inactive
  EXPECT_TRUE(taker->Got.empty()) << "nothing arrives outside the frame's event phase";
  Frame();
  EXPECT_EQ(taker->Got, std::vector<std::string>{"1"});
  EXPECT_TRUE(sleeping->Got.empty());
  // Each warning names the object and the method, which tells the three dropped messages apart.
  EXPECT_TRUE(log.Contains(LogType::Warning, "Target.Pong dropped"));
  EXPECT_TRUE(log.Contains(LogType::Warning, "Nobody.Ping dropped"));
  EXPECT_TRUE(log.Contains(LogType::Warning, "Sleeping.Ping dropped"));
  engine.GetScene().DestroyImmediate(a);
  bridge->Send("Target", "Ping", "5");
  Frame();  // a destroyed taker is simply gone
  // The earlier drop on this object was for Pong, so this text can only come from the message sent
  // after the destruction.
  EXPECT_TRUE(log.Contains(LogType::Warning, "Target.Ping dropped"));
}

TEST_F(HostTest, PublisherButtonsAskTheHostEachTimeTheyShowAndHideOnMinusOne) {
  struct Case {
    const char* Reply;
    bool Visible;
  } cases[] = {{"-1", false}, {"1", true}, {"", true}};
  for (const Case& c : cases) {
    // Emptied for each case because the comparison below is against the complete list of calls.
    calls.clear();
    GameObject* more = engine.GetScene().CreateObject("MoreGamesButton");
    more->AddComponent<Button>();
    more->AddComponent<NMoreGameManager>();
    GameObject* policy = engine.GetScene().CreateObject("PolicyButton");
    policy->AddComponent<NPolicyManager>();
    // Both components ask as soon as they are added. The arguments are the object to answer, the
    // method to answer on, and "-1".
    EXPECT_EQ(calls, (std::vector<HostCall>{{"SetMoreGame", {"MoreGamesButton", "setMoreGame", "-1"}},
                                            {"SetPolicy", {"PolicyButton", "setPolicy", "-1"}}}));
    // RecordingHost never answers by itself, so the test sends the reply to the same object and
    // method that the request named.
    bridge->Send("MoreGamesButton", "setMoreGame", c.Reply);
    bridge->Send("PolicyButton", "setPolicy", c.Reply);
    Frame();
    // Only "-1" hides the button; an empty reply leaves it showing.
    EXPECT_EQ(more->ActiveSelf(), c.Visible) << c.Reply;
    EXPECT_EQ(policy->ActiveSelf(), c.Visible) << c.Reply;
    calls.clear();
    if (c.Visible) {
      // The click reaches the host through the Button on the same object, which NMoreGameManager
      // has hooked up by now.
      more->GetComponent<Button>()->OnClick.Invoke();
      EXPECT_EQ(calls, (std::vector<HostCall>{{"MoreGame", {}}}));
    }
    // The next case creates objects with the same names, and replies are addressed by name, so the
    // old ones must go first.
    engine.GetScene().DestroyImmediate(more);
    engine.GetScene().DestroyImmediate(policy);
  }
}

TEST_F(HostTest, TheMailLabelShowsTheHostsTextAsTypedWithTheServiceDomain) {
  struct Case {
    const char* Reply;
    const char* Shown;  // null: the label is hidden
  } cases[] = {
      {"service", "客服邮箱：service@example.org"},
      {"[FF0000]x[-]", "客服邮箱：[FF0000]x[-]@example.org"},
      {":star:", "客服邮箱：:star:@example.org"},
      {"-1", nullptr},
  };
  for (const Case& c : cases) {
    GameObject* labelObject = engine.GetScene().CreateObject("MailLabel");
    Label* label = labelObject->AddComponent<Label>();
    GameObject* holder = engine.GetScene().CreateObject("Mail");
    // Kept inactive while label and MailDomain are filled in, because the request goes out on
    // activation and already needs the label's name.
    holder->SetActive(false);
    NEmailManager* mail = holder->AddComponent<NEmailManager>();
    mail->label = label;
    mail->MailDomain = "example.org";
    calls.clear();
    holder->SetActive(true);
    // The request names the label's object, not the holder, so the reply is addressed to
    // MailLabel.
    EXPECT_EQ(calls, (std::vector<HostCall>{{"SetEmail", {"MailLabel", "setEmail", "-1"}}}));
    bridge->Send("MailLabel", "setEmail", c.Reply);
    Frame();
    if (!c.Shown) {
      EXPECT_FALSE(labelObject->ActiveSelf());
    } else {
      // The shown text is the prefix, the reply, "@" and MailDomain, with the reply copied
      // unchanged.
      EXPECT_EQ(label->Text(), c.Shown);
      EXPECT_FALSE(label->SupportMarkup()) << "brackets and colons are the host's text, not mark-up";
    }
    engine.GetScene().DestroyImmediate(holder);
    engine.GetScene().DestroyImmediate(labelObject);
  }
}

TEST_F(HostTest, AdvertMakersAskAtTheirShowPoint) {
  // The request count runs on across tests, so only the difference is compared.
  const int before = ADManager::Requests();
  GameObject* onEnable = engine.GetScene().CreateObject("Popup");
  onEnable->SetActive(false);
  // AD is set while the object is inactive, so no request can go out before the kind is known.
  onEnable->AddComponent<ADMaker>()->AD = ADManager::ADName::MessagePopAD;
  onEnable->SetActive(true);
  // Switching off asks for nothing; the two activations account for both requests.
  onEnable->SetActive(false);
  onEnable->SetActive(true);
  EXPECT_EQ(ADManager::Requests() - before, 2);
  EXPECT_EQ(calls.back().Method, "MessagePopAD");
}

TEST(ScriptHost, LogsEveryCallAsAJsonLineAndPlaysRepliesAndCallbacks) {
  Log::SetEcho(false);
  std::random_device rd;
  // The random part keeps test runs at the same time from writing to one log file.
  const fs::path log = fs::temp_directory_path() / ("tv-host-" + std::to_string(rd()) + ".jsonl");
  // One line of each kind: an answer to a named call, and a message sent by itself at a given
  // frame.
  LoadResult<std::vector<HostScriptLine>> script = ParseHostScript(
      R"([{"on":"SetEmail","reply":"help"},{"frame":2,"object":"T","method":"Ping","arg":"late"}])", "s.json");
  ASSERT_TRUE(script.Ok()) << script.Error;
  Engine engine;
  engine.AddSystem(std::make_unique<HostBridge>(std::make_unique<ScriptHost>(script.Value, log)));
  Taker* t = engine.GetScene().CreateObject("T")->AddComponent<Taker>();
  HostBridge::Register(*t, "setEmail", [t](const std::string& v) { t->Got.push_back("mail " + v); });
  // The scripted reply goes to the object and method in the first two arguments, so "help" arrives
  // at setEmail on T as "mail help".
  HostBridge::Call("SetEmail", {"T", "setEmail", "quote\" back\\slash"});
  // Four frames are enough to pass frame 2, where "late" is due.
  for (int i = 0; i < 4; ++i) engine.RunFrame(1.0 / 60);
  EXPECT_EQ(t->Got, (std::vector<std::string>{"mail help", "late"}));
  // The engine and its host are still alive here, so the line must have reached the file without
  // waiting for the host to close.
  std::ifstream in(log);
  std::string line;
  std::getline(in, line);
  // The call was made before the first RunFrame, hence frame 0. The quote and the backslash are
  // escaped, which keeps the record on one valid line.
  EXPECT_EQ(line, R"({"frame":0,"method":"SetEmail","args":["T","setEmail","quote\" back\\slash"]})");
  fs::remove(log);

  // In order: an object where an array is expected, an answer without its reply, a negative frame,
  // and an unknown key.
  for (const char* bad : {R"({"on":"x"})", R"([{"on":"x"}])", R"([{"frame":-1,"object":"a","method":"b","arg":""}])",
                          R"([{"on":"x","reply":"y","extra":1}])"})
    EXPECT_FALSE(ParseHostScript(bad, "s.json").Ok()) << bad;
  Log::SetEcho(true);
}

TEST(ClearPackageData, StopsSavingOnlyWhenAHostTookTheCall) {
  Log::SetEcho(false);
  for (bool withHost : {false, true}) {
    GameHarness game;
    std::vector<HostCall> calls;
    if (withHost) game.GetEngine().GetSystem<HostBridge>()->SetHost(std::make_unique<RecordingHost>(calls));
    ASSERT_TRUE(game.Start());
    Scene& scene = game.GetEngine().GetScene();
    GameObject* pop = scene.CreateObject("ClearPop");
    Button* yes = scene.CreateObject("Yes")->AddComponent<Button>();
    Button* no = scene.CreateObject("No")->AddComponent<Button>();
    GameObject* clear = scene.CreateObject("ClearData");
    Button* open = clear->AddComponent<Button>();
    NClearPackageData* c = clear->AddComponent<NClearPackageData>();
    c->pop = pop;
    c->yes = yes;
    c->no = no;
    // One step lets the component hook up its buttons. The popup is closed afterwards, so the next
    // check shows that the open button brings it up.
    game.Step(1);
    pop->SetActive(false);
    open->OnClick.Invoke();
    EXPECT_TRUE(pop->ActiveSelf());
    // Declining closes the popup without a word to the host.
    no->OnClick.Invoke();
    EXPECT_FALSE(pop->ActiveSelf());
    EXPECT_TRUE(calls.empty());
    open->OnClick.Invoke();
    yes->OnClick.Invoke();
    EXPECT_FALSE(pop->ActiveSelf());
    EXPECT_EQ(calls.size(), withHost ? 1u : 0u);
    // Without a host nothing was wiped, so saving has to stay available.
    EXPECT_EQ(SaveDataManager::Instance->Ready(), !withHost)
        << "after the host wiped the data nothing may write the old records back";
  }
  Log::SetEcho(true);
}

TEST(NativeTimer, AsksForAnAdvertEveryIntervalOfGameTimeOnly) {
  Log::SetEcho(false);
  // Each step is 0.1 s of game time, so the 30 s interval is 300 steps.
  GameHarness game(nullptr, 0.1);
  std::vector<HostCall> calls;
  game.GetEngine().GetSystem<HostBridge>()->SetHost(std::make_unique<RecordingHost>(calls));
  ASSERT_TRUE(game.Start());
  auto adverts = [&] {
    // Starting the game may make other host calls, so only AutoAD is counted.
    return std::count_if(calls.begin(), calls.end(), [](const HostCall& c) { return c.Method == "AutoAD"; });
  };
  // From the first request on, one every 30 s of game time.
  ASSERT_TRUE(game.Driver().StepUntil([&] { return adverts() == 1; }, 400));
  // 29 s after the first request, one second short of the next; the 20 steps that follow carry it
  // to 31 s.
  game.Step(290);
  EXPECT_EQ(adverts(), 1);
  game.Step(20);
  EXPECT_EQ(adverts(), 2);
  GameManager::Instance->TogglePause(true);
  // 60 s of steps, which would bring further adverts if the timer ignored the pause.
  game.Step(600);
  EXPECT_EQ(adverts(), 2) << "the timer runs on game time, which a pause stops";
  GameManager::Instance->TogglePause(false);
  // About 1 s had passed since the second advert when the pause began, so 31 s more makes 32 s:
  // enough for a third, too little for a fourth.
  game.Step(310);
  EXPECT_EQ(adverts(), 3);
  Log::SetEcho(true);
}
