#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace tv {

// Listeners that may add or remove listeners (themselves included) while they are being called.
// A listener removed during a dispatch is not called afterwards; one added during a dispatch is
// first called by the next dispatch.
template <class... Args>
class CallbackList {
 public:
  using Fn = std::function<void(Args...)>;
  using Id = uint64_t;

  Id Add(Fn fn, bool oneShot = false) {
    Id id = nextId_++;
    entries_.push_back({id, std::make_shared<Fn>(std::move(fn)), oneShot, false});
    return id;
  }
  bool Remove(Id id) {
    for (auto& e : entries_)
      if (e.Key == id && !e.Removed) {
        e.Removed = true;
        Compact();
        return true;
      }
    return false;
  }
  bool Contains(Id id) const {
    for (auto& e : entries_)
      if (e.Key == id && !e.Removed) return true;
    return false;
  }
  void Clear() {
    for (auto& e : entries_) e.Removed = true;
    Compact();
  }
  size_t Count() const {
    size_t n = 0;
    for (auto& e : entries_) n += e.Removed ? 0 : 1;
    return n;
  }
  bool Empty() const { return Count() == 0; }

  void Invoke(Args... args) {
    ++depth_;
    size_t n = entries_.size();
    for (size_t i = 0; i < n && i < entries_.size(); ++i) {
      if (entries_[i].Removed) continue;
      std::shared_ptr<Fn> fn = entries_[i].Callback;  // survives the entry being removed
      if (entries_[i].OneShot) entries_[i].Removed = true;
      if (*fn) (*fn)(args...);
    }
    --depth_;
    Compact();
  }

 private:
  struct Entry {
    uint64_t Key;
    std::shared_ptr<Fn> Callback;
    bool OneShot;
    bool Removed;
  };
  void Compact() {
    if (depth_ > 0) return;
    std::erase_if(entries_, [](const Entry& e) { return e.Removed; });
  }
  std::vector<Entry> entries_;
  Id nextId_ = 1;
  int depth_ = 0;
};

}  // namespace tv
