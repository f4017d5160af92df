#pragma once
// Helpers for gameplay tests on the "arena" fixture: small templates of a
// ship, plain sticky bodies, lethal trash, turrets, TNT and bullets whose
// effects only journal their creation (see Recorder).

#include <string>
#include <string_view>

#include "TestEngine.h"
#include "platform/core/Math.h"

namespace platform {
class Object;
}  // namespace platform

namespace zarnock {
class Sticky;
}  // namespace zarnock

namespace testing_support {

/// A game session on an object of its own, for worlds built by hand (any
/// content); make it before the ship or after, the ship joins it either way.
platform::Object* StartGameSession();

/// A test engine on the "arena" fixture, with an empty journal and a game
/// session.
class ArenaEngine : public TestEngine {
 public:
  explicit ArenaEngine(uint64_t seed = 1);
  /// Frames of exactly one physics step each.
  void Steps(int n = 1);
};

/// An instance of the running engine's template at `at`, turned by `angle` degrees.
platform::Object* SpawnAt(std::string_view path, platform::Vec2 at, float angle = 0);
/// The Sticky on an object (asserts it is there).
zarnock::Sticky& StickyOf(platform::Object* object);
/// How many journal entries equal `entry` ("tag:hook").
int Journaled(const std::string& entry);

}  // namespace testing_support
