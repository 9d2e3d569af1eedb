#pragma once
#include <memory>
#include <type_traits>

namespace tv {

// Base of everything a weak handle can point at. The token dies when the thing is really
// destroyed (deferred destroys keep it alive until the end of the frame).
class Tracked {
 public:
  Tracked() : token_(std::make_shared<char>(0)) {}
  Tracked(const Tracked&) = delete;
  Tracked& operator=(const Tracked&) = delete;
  virtual ~Tracked() = default;
  std::weak_ptr<char> LifeToken() const { return token_; }

 protected:
  void EndLife() { token_.reset(); }

 private:
  std::shared_ptr<char> token_;
};

// A weak handle to an object or component: tests as missing once its target is destroyed.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) : ptr_(p) {
    if (p) alive_ = static_cast<const Tracked*>(p)->LifeToken();
  }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& o) : ptr_(o.Get()) {
    if (ptr_) alive_ = static_cast<const Tracked*>(ptr_)->LifeToken();
  }

  T* Get() const { return (ptr_ && !alive_.expired()) ? ptr_ : nullptr; }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool operator==(const Ref& o) const { return Get() == o.Get(); }
  bool operator==(const T* p) const { return Get() == p; }
  void Reset() {
    ptr_ = nullptr;
    alive_.reset();
  }

 private:
  T* ptr_ = nullptr;
  std::weak_ptr<char> alive_;
};

}  // namespace tv
