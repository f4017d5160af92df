/*
 * Puts hand-built objects into a game session, so that gameplay tests get worlds that behave like
 * loaded scenes. Objects are made inactive, handed to the session and only then activated, while
 * templates are spawned by the session itself when there is one. ArenaEngine combines this with
 * the arena content and the static journal that Journaled counts in.
 */
#include "Arena.h"

#include <algorithm>
#include <cassert>

#include "Recorder.h"
#include "game/gameplay/GameSession.h"
#include "game/gameplay/Sticky.h"
#include "platform/core/Object.h"
#include "platform/core/Resources.h"
#include "platform/core/Template.h"

namespace testing_support {

using platform::Object;

namespace {
TestEngineOptions ArenaOptions(uint64_t seed) {
  TestEngineOptions o;
  o.content = "arena";
  o.seed = seed;
  return o;
}
}  // namespace

platform::Object* StartGameSession() {
  Object* o = NewInactive("Game Session");
  auto* session = o->Add<zarnock::GameSession>();
  // Roots that already exist are handed over before the session's object is activated, so they
  // belong to it by the time its hooks run.
  for (Object* root : platform::Engine::Current()->RootObjects()) session->HandTo(*root);
  o->SetActive(true);
  return o;
}

Object* NewInactive(std::string name) {
  Object* o = Object::Create(std::move(name));
  o->SetActive(false);
  return o;
}

void JoinAndActivate(Object& o) {
  if (zarnock::GameSession* session = zarnock::GameSession::Current()) session->HandTo(o);
  o.SetActive(true);
}

Object* SpawnInSession(std::string_view path) {
  auto tmpl = platform::Resources::Require<platform::Template>(path);
  if (zarnock::GameSession* session = zarnock::GameSession::Current()) return session->Spawn(*tmpl);
  return Object::CreateFrom(*tmpl);
}

Object* SpawnInSession(std::string_view path, platform::Vec2 at, float angle) {
  auto tmpl = platform::Resources::Require<platform::Template>(path);
  const platform::Vec3 p(at, 0);
  const platform::Quat r = platform::Quat::Euler(0, 0, angle);
  if (zarnock::GameSession* session = zarnock::GameSession::Current()) return session->Spawn(*tmpl, p, r);
  return Object::CreateFrom(*tmpl, p, r);
}

// The base engine is built first because StartGameSession needs a current engine. The journal is
// static, so entries left by an earlier test are dropped before the session starts.
ArenaEngine::ArenaEngine(uint64_t seed) : TestEngine(ArenaOptions(seed)) {
  Recorder::Journal().clear();
  StartGameSession();
}

void ArenaEngine::Steps(int n) {
  for (int i = 0; i < n; ++i) engine().RunFrame(platform::Clock::FIXED_STEP);
}

Object* SpawnAt(std::string_view path, platform::Vec2 at, float angle) { return SpawnInSession(path, at, angle); }

// The object must be non-null and carry a Sticky, since the result is a reference.
zarnock::Sticky& StickyOf(Object* object) {
  auto* s = object->Find<zarnock::Sticky>();
  assert(s);
  return *s;
}

// Matches whole entries and counts repeats: a journal of a, b, a gives 2 for a.
int Journaled(const std::string& entry) {
  const auto& j = Recorder::Journal();
  return static_cast<int>(std::count(j.begin(), j.end(), entry));
}

}  // namespace testing_support
