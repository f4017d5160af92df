#pragma once
// Helpers for gameplay tests on the "arena" fixture: small templates of a
// ship, plain sticky bodies, lethal trash, turrets, TNT and bullets whose
// effects only journal their creation (see Recorder).

#include <string>
#include <string_view>

#include "TestEngine.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace zarnock {
class Sticky;
}  // namespace zarnock

namespace testing_support {

/// A game session on an object of its own, for worlds built by hand (any
/// content). What was built before it is handed it, as a scene load hands
/// its session to the scene; what comes after plays in it when made with
/// SpawnInSession or AddInSession (as the game's spawners make things).
platform::Object* StartGameSession();
/// An instance of the running engine's template at `at`, turned by `angle`
/// degrees, made by the current game session (plain without one).
platform::Object* SpawnInSession(std::string_view path, platform::Vec2 at, float angle = 0);
/// The same at the template's own pose.
platform::Object* SpawnInSession(std::string_view path);
/// A new inactive object; then, handed the current game session (when there
/// is one), activated.
platform::Object* NewInactive(std::string name);
void JoinAndActivate(platform::Object& o);
/// A new object with a component of type T that plays in the current game
/// session (handed it before its first hook).
template <class T>
T* AddInSession(std::string name) {
  platform::Object* o = NewInactive(std::move(name));
  T* c = o->Add<T>();
  JoinAndActivate(*o);
  return c;
}

/// A test engine on the "arena" fixture, with an empty journal and a game
/// session.
class ArenaEngine : public TestEngine {
 public:
  explicit ArenaEngine(uint64_t seed = 1);
  /// Frames of exactly one physics step each.
  void Steps(int n = 1);
};

/// The same as SpawnInSession (the arena's worlds have a session).
platform::Object* SpawnAt(std::string_view path, platform::Vec2 at, float angle = 0);
/// The Sticky on an object (asserts it is there).
zarnock::Sticky& StickyOf(platform::Object* object);
/// How many journal entries equal `entry` ("tag:hook").
int Journaled(const std::string& entry);

}  // namespace testing_support
