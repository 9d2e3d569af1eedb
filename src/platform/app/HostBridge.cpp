/*
 * Passes named calls between the game and its host in both directions. Going out, the static Call
 * finds the running engine's bridge and CallHost shields the game from errors. Coming in, Send
 * puts a call in a locked queue, and PollEvents empties that queue and has Deliver match each call
 * against the registrations.
 */
#include "platform/app/HostBridge.h"

#include <algorithm>
#include <exception>

#include "platform/core/Log.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

namespace tv {

HostBridge::HostBridge(std::unique_ptr<Host> host) : host_(std::move(host)) {}
HostBridge::~HostBridge() = default;

HostBridge* HostBridge::Current() {
  Engine* engine = Engine::CurrentOrNull();
  return engine ? engine->GetSystem<HostBridge>() : nullptr;
}

bool HostBridge::HasHost() {
  HostBridge* bridge = Current();
  // A bridge can exist without a host, so both are checked.
  return bridge && bridge->host_;
}

bool HostBridge::Call(const std::string& method, const std::vector<std::string>& args) {
  HostBridge* bridge = Current();
  return bridge && bridge->CallHost(method, args);
}

bool HostBridge::CallHost(const std::string& method, const std::vector<std::string>& args) {
  if (!host_) return false;
  // A host that lacks the method or fails in it must not reach the game.
  try {
    host_->Call(method, args);
    return true;
  } catch (const std::exception& e) { Log::Debug("Host call " + method + " failed: " + e.what()); } catch (...) {
    Log::Debug("Host call " + method + " failed");
  }
  return false;
}

void HostBridge::Register(Component& component, std::string method, std::function<void(const std::string&)> handler) {
  HostBridge* bridge = Current();
  if (!bridge) return;
  auto& regs = bridge->registrations_;
  // Entries of destroyed components are cleared out here, at the next registration; until then
  // Deliver skips them by their null target. Registering the same method twice keeps both entries,
  // and both are called.
  std::erase_if(regs, [](const Registration& r) { return !r.Target; });
  regs.push_back({.Target = Ref<Component>(&component), .Method = std::move(method), .Handler = std::move(handler)});
}

void HostBridge::Send(std::string object, std::string method, std::string arg) {
  std::lock_guard guard(lock_);
  inbound_.push_back({.Object = std::move(object), .Method = std::move(method), .Arg = std::move(arg)});
}

void HostBridge::Deliver(const Inbound& call) {
  bool taken = false;
  // By index: a handler may register more.
  for (size_t i = 0; i < registrations_.size(); ++i) {
    Component* target = registrations_[i].Target.Get();
    if (!target || registrations_[i].Method != call.Method) continue;
    const GameObject& object = target->GetGameObject();
    if (object.Name() != call.Object || !object.ActiveInHierarchy()) continue;
    // The loop goes on after a match, so several components on objects of that name can each take
    // the call. It counts as taken even if the handler then throws.
    taken = true;
    // A copy is called, because a handler that registers more can make the vector reallocate and
    // destroy the stored function while it runs.
    const auto handler = registrations_[i].Handler;
    try {
      handler(call.Arg);
    } catch (const std::exception& e) {
      Log::Exception("Host callback " + call.Object + "." + call.Method + ": " + e.what());
    }
  }
  if (!taken)
    Log::Warning("Host call " + call.Object + "." + call.Method + " dropped: no active object of that name takes it");
}

void HostBridge::PollEvents(Engine& /*engine*/) {
  // The host is polled before the queue is taken, so what it sends from Poll is delivered in the
  // same frame.
  if (host_) host_->Poll(*this);
  std::deque<Inbound> calls;
  {
    std::lock_guard guard(lock_);
    // Delivery happens after the lock is released. A handler may then call Send without locking
    // the mutex twice, and its call waits for the next frame.
    calls.swap(inbound_);
  }
  for (const Inbound& call : calls) Deliver(call);
}

}  // namespace tv
