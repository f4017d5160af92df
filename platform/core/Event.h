#pragma once
// Events: callbacks without arguments. A callback bound to a member function
// of an object has identity (same object, same function), so one created
// separately can unsubscribe it.

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace platform {

class Callback {
 public:
  Callback() = default;
  /// A callback for a member function: `Callback::Of<&Player::HandleStickyDestroyed>(this)`.
  template <auto Method, class T>
  static Callback Of(T* target) {
    Callback c;
    c._fn = [target] { (target->*Method)(); };
    c._target = target;
    c._id = reinterpret_cast<const void*>(&Thunk<Method, T>);
    return c;
  }
  /// A callback for a free function; identity is the function.
  static Callback Of(void (*fn)()) {
    Callback c;
    c._fn = fn;
    c._id = reinterpret_cast<const void*>(fn);
    return c;
  }
  /// A callback around any callable; it is equal only to its own copies.
  template <class F>
  static Callback Lambda(F&& f) {
    Callback c;
    c._fn = std::forward<F>(f);
    c._id = reinterpret_cast<const void*>(++s_nextId);
    return c;
  }

  void operator()() const { if (_fn) _fn(); }
  explicit operator bool() const { return static_cast<bool>(_fn); }
  friend bool operator==(const Callback& a, const Callback& b) { return a._target == b._target && a._id == b._id; }

 private:
  template <auto Method, class T>
  static void Thunk() {}
  std::function<void()> _fn;
  const void* _target = nullptr;
  const void* _id = nullptr;
  static inline uintptr_t s_nextId = 0;
};

/// Subscribers are called synchronously in subscription order, on a snapshot:
/// subscribing or unsubscribing during a fire is safe and takes effect at the
/// next fire.
class Event {
 public:
  /// Adds the callback; a callback may be subscribed more than once.
  void Subscribe(const Callback& cb) { _subs.push_back(cb); }
  /// Removes the last subscription equal to `cb`; does nothing when absent.
  void Unsubscribe(const Callback& cb) {
    for (auto i = _subs.size(); i-- > 0;) {
      if (_subs[i] == cb) { _subs.erase(_subs.begin() + static_cast<long>(i)); return; }
    }
  }
  bool Contains(const Callback& cb) const {
    for (const auto& s : _subs) if (s == cb) return true;
    return false;
  }
  size_t Count() const { return _subs.size(); }
  void Clear() { _subs.clear(); }
  void Fire() const {
    if (_subs.empty()) return;
    std::vector<Callback> snapshot = _subs;
    for (const auto& cb : snapshot) cb();
  }
  Event& operator+=(const Callback& cb) { Subscribe(cb); return *this; }
  Event& operator-=(const Callback& cb) { Unsubscribe(cb); return *this; }

 private:
  std::vector<Callback> _subs;
};

}  // namespace platform
