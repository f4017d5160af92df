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
  Object* o = Object::Create("Game Session");
  o->Add<zarnock::GameSession>();
  return o;
}

ArenaEngine::ArenaEngine(uint64_t seed) : TestEngine(ArenaOptions(seed)) {
  Recorder::Journal().clear();
  StartGameSession();
}

void ArenaEngine::Steps(int n) {
  for (int i = 0; i < n; ++i) engine().RunFrame(platform::Clock::FIXED_STEP);
}

Object* SpawnAt(std::string_view path, platform::Vec2 at, float angle) {
  auto tmpl = platform::Resources::Require<platform::Template>(path);
  return Object::CreateFrom(*tmpl, platform::Vec3(at, 0), platform::Quat::Euler(0, 0, angle));
}

zarnock::Sticky& StickyOf(Object* object) {
  auto* s = object->Find<zarnock::Sticky>();
  assert(s);
  return *s;
}

int Journaled(const std::string& entry) {
  const auto& j = Recorder::Journal();
  return static_cast<int>(std::count(j.begin(), j.end(), entry));
}

}  // namespace testing_support
