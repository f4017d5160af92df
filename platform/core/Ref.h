#pragma once
// Liveness tracking for engine objects. Every object and component owns a
// small token; a Ref<T> shares it and so can tell, in O(1) and without
// touching the target's memory, whether the target has been destroyed.

#include <cassert>
#include <cstdint>
#include <type_traits>

namespace platform {

/// Shared liveness flag. Not thread-safe: the engine runs on one thread.
struct LifeToken {
  uint32_t refs = 1;
  bool alive = true;
  static LifeToken* New() { return new LifeToken(); }
  void Acquire() { ++refs; }
  // Out of line: inlined into a caller that releases one token twice, g++
  // cannot see the count and reports a use after free that cannot happen.
  [[gnu::noinline]] void Release() { if (--refs == 0) delete this; }
};

/// Base of everything a Ref can point to. Owns one reference to its token.
class Lifetime {
 public:
  Lifetime() : _token(LifeToken::New()) {}
  Lifetime(const Lifetime&) = delete;
  Lifetime& operator=(const Lifetime&) = delete;
  virtual ~Lifetime() { _token->alive = false; _token->Release(); }
  /// False once the engine has carried out this thing's destruction.
  bool IsAlive() const { return _token->alive; }
  LifeToken* Token() const { return _token; }

 protected:
  /// Marks the thing destroyed; Refs read absent from here on.
  void MarkDead() { _token->alive = false; }

 private:
  LifeToken* _token;
};

/// A reference that reads absent once its target is destroyed: `if (ref)`,
/// `ref == nullptr` and `ref.Get()` all see the destruction.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) { Reset(target); }
  Ref(const Ref& o) : _ptr(o._ptr), _tok(o._tok) { if (_tok) _tok->Acquire(); }
  Ref(Ref&& o) noexcept : _ptr(o._ptr), _tok(o._tok) { o._ptr = nullptr; o._tok = nullptr; }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& o) : _ptr(o.Get()), _tok(o._tok) { if (_tok) _tok->Acquire(); }
  ~Ref() { if (_tok) _tok->Release(); }
  // Copies share the token, so a copy of a reference whose target is gone
  // still passes the plain-reference test.
  Ref& operator=(const Ref& o) {
    if (o._tok) o._tok->Acquire();
    if (_tok) _tok->Release();
    _ptr = o._ptr;
    _tok = o._tok;
    return *this;
  }
  Ref& operator=(Ref&& o) noexcept {
    if (this != &o) {
      if (_tok) _tok->Release();
      _ptr = o._ptr; _tok = o._tok; o._ptr = nullptr; o._tok = nullptr;
    }
    return *this;
  }
  Ref& operator=(T* target) { Reset(target); return *this; }
  Ref& operator=(std::nullptr_t) { Reset(nullptr); return *this; }

  /// The target, or nullptr when unset or destroyed.
  T* Get() const { return (_tok && _tok->alive) ? _ptr : nullptr; }
  T* operator->() const { T* p = Get(); assert(p && "dereferencing an absent Ref"); return p; }
  T& operator*() const { return *operator->(); }
  explicit operator bool() const { return Get() != nullptr; }
  /// True when the reference was set at all, destroyed target or not
  /// (the plain-reference test).
  bool IsSet() const { return _tok != nullptr; }

  friend bool operator==(const Ref& a, std::nullptr_t) { return a.Get() == nullptr; }
  friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
  friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }

 private:
  template <class U>
  friend class Ref;
  void Reset(T* target) {
    LifeToken* tok = target ? static_cast<const Lifetime*>(target)->Token() : nullptr;
    if (tok) tok->Acquire();
    if (_tok) _tok->Release();
    _ptr = target;
    _tok = tok;
  }
  T* _ptr = nullptr;
  LifeToken* _tok = nullptr;
};

}  // namespace platform
