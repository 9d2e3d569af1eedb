#pragma once
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/loop/Engine.h"
#include "platform/scene/Ref.h"

namespace tv {

class Component;
class HostBridge;

// The application around the game on a phone: it offers methods the game calls by name with
// text arguments, and calls back named methods on named scene objects. The desktop has none.
class Host {
 public:
  virtual ~Host() = default;
  // May throw; the bridge drops any error.
  virtual void Call(const std::string& method, const std::vector<std::string>& args) = 0;
  // Once a frame, before the queued calls are delivered (a scripted host plays its callbacks).
  virtual void Poll(HostBridge& /*bridge*/) {}
};

// Between the game and its host. Outbound calls never throw into game code. Inbound calls
// (object, method, text) may come from any thread; they are queued and delivered in the event
// phase on the main thread, only to components that registered that method and whose object
// of that name is active; any other is dropped with a log line.
class HostBridge : public EngineSystem {
 public:
  explicit HostBridge(std::unique_ptr<Host> host = nullptr);
  ~HostBridge() override;

  // The running engine's bridge, or null.
  static HostBridge* Current();
  // A host is there to answer (the publisher's buttons are shown only then).
  static bool HasHost();
  // Calls `method` on the host. Returns whether a host took the call without an error.
  static bool Call(const std::string& method, const std::vector<std::string>& args = {});

  // A component takes the host's calls of `method` on its object; ends when it is destroyed.
  static void Register(Component& component, std::string method, std::function<void(const std::string&)> handler);

  // From the host, any thread.
  void Send(std::string object, std::string method, std::string arg);

  void PollEvents(Engine& engine) override;
  Host* GetHost() const { return host_.get(); }
  void SetHost(std::unique_ptr<Host> host) { host_ = std::move(host); }

  struct Inbound {
    std::string Object, Method, Arg;
  };

 private:
  struct Registration {
    Ref<Component> Target;
    std::string Method;
    std::function<void(const std::string&)> Handler;
  };
  bool CallHost(const std::string& method, const std::vector<std::string>& args);
  void Deliver(const Inbound& call);

  std::unique_ptr<Host> host_;
  std::mutex lock_;
  std::deque<Inbound> inbound_;  // guarded by lock_
  std::vector<Registration> registrations_;
};

}  // namespace tv
