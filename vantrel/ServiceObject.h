#pragma once
// The service-object pattern of the library's runtime services: exactly one
// component of the service class, on an object of its own that survives
// scene loads, reached through a static accessor of its class, with a
// static API that forwards to that one instance.
//
// A service class derives from ServiceObject<Self> and declares what makes
// it different from the others:
//
//   static constexpr const char* OBJECT_NAME = "KVS";   // name of its object
//   static constexpr int EXEC_ORDER = -10000;           // ExecutionOrder()
//   static constexpr bool HIDDEN = true;                // hidden (Object::SetHidden)
//   static constexpr const char* DUPLICATE_WARNING = "KVS duplicated, self-destructing";  // "" logs nothing
//   static constexpr bool ANY_REGISTERED_IS_DUPLICATE = false;
//
// The last one picks the duplicate test made on enable: true rejects the
// component whenever an instance is registered; false only when the
// registered instance is another component. A duplicate destroys its whole
// object (at the next destruction point) and does nothing else.
//
// Lifecycle, driven by the engine's enable and disable calls:
//   enable   the duplicate test; otherwise the component becomes the
//            registered instance, the class remembers that an instance was
//            made, and OnRegistered() runs (the service's own start-up)
//   disable  if this is the registered instance: the registration is
//            cleared, then OnDeregistered() runs
//
// Lazy services call LazyInstance() from their accessor and ResetService()
// from their load-time hook; eager ones call CreateServiceObject() from
// their load-time hook and DestroyInstance() from their quitting handler.
//
// Load-time hook orders of the library (ascending, each engine start):
//   -1100  VantrelConfig::Init
//   -1000  resets of the lazy services (AsyncHelper, FlagController,
//          SoundController)
//    -900  KVS::Init          (must run before VolumeController::Init)
//    -800  VolumeController::Init
//    -500  hooks that instantiate templates (MusicController::Init)

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Ref.h"

namespace vantrel {

template <class T>
class ServiceObject : public platform::Component {
 public:
  int ExecutionOrder() const override { return T::EXEC_ORDER; }

 protected:
  /// The service's own start-up, each time this component becomes the
  /// registered instance.
  virtual void OnRegistered() {}
  /// The service's own shutdown, each time the registered instance is
  /// disabled (the registration is already cleared).
  virtual void OnDeregistered() {}

  /// The lazy accessor: creates the service object while no instance has
  /// registered since the last reset, then returns the registered instance
  /// (nullptr once it has gone; no second one is made until the next reset).
  static T* LazyInstance() {
    if (!_haveInstantiated) CreateServiceObject();
    return _iBacking.Get();
  }

  /// A new persistent object named OBJECT_NAME (hidden when HIDDEN) with a
  /// T added to it; the add enables, and so registers, it before returning.
  /// nullptr without a running engine.
  static T* CreateServiceObject() {
    if (!platform::Engine::Current()) return nullptr;
    platform::Object* o = platform::Object::Create(T::OBJECT_NAME);
    if (T::HIDDEN) o->SetHidden(true);
    o->SetPersistent(true);
    return o->template Add<T>();
  }

  /// Load-time reset of a lazy service: no instance, none made yet.
  static void ResetService() {
    _iBacking = nullptr;
    _haveInstantiated = false;
  }

  /// Teardown: asks for the registered instance's object to be destroyed
  /// and clears the registration at once.
  static void DestroyInstance() {
    if (T* t = _iBacking.Get()) platform::Object::Destroy(t->GetObject());
    _iBacking = nullptr;
  }

  /// The registered instance; reads absent once it is destroyed.
  static inline platform::Ref<T> _iBacking;
  /// True once an instance has registered since the last reset; only the
  /// lazy accessor reads it.
  static inline bool _haveInstantiated = false;

 private:
  void OnEnabled() final {
    T* registered = _iBacking.Get();
    bool duplicate = T::ANY_REGISTERED_IS_DUPLICATE ? registered != nullptr
                                                    : (registered != nullptr && registered != this);
    if (duplicate) {
      if (*T::DUPLICATE_WARNING) platform::Log::Warning(T::DUPLICATE_WARNING);
      platform::Object::Destroy(GetObject());
      return;
    }
    _iBacking = static_cast<T*>(this);
    _haveInstantiated = true;
    OnRegistered();
  }

  void OnDisabled() final {
    if (_iBacking.Get() != this) return;
    _iBacking = nullptr;
    OnDeregistered();
  }
};

}  // namespace vantrel
