/*
 * Keeps an edit open on the current engine for this object's lifetime and re-parents lists of
 * objects.
 */
#include "platform/core/HierarchyEdit.h"

#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/core/Prefetch.h"

namespace platform {

HierarchyEdit::HierarchyEdit() : _engine(Engine::Current()) {
  if (_engine) _engine->BeginHierarchyEdit();
}

HierarchyEdit::~HierarchyEdit() {
  // The current engine may have changed since construction; only the one opened is closed.
  if (_engine && Engine::Current() == _engine) _engine->EndHierarchyEdit();
}

void HierarchyEdit::Apply(std::span<const Move> moves) {
  constexpr size_t FAR = 8, NEAR = 4;
  const size_t n = moves.size();
  for (size_t j = 0; j < n; ++j) {
    if (j + FAR < n) {
      const Object* o = moves[j + FAR].object;
      // Fetched at distance 8, so reading its children at distance 4 seldom stalls.
      Prefetch(o);
      Prefetch(&o->Children());
    }
    if (j + NEAR < n) {
      const Object* o = moves[j + NEAR].object;
      for (const Object* c : o->Children()) Prefetch(c);
      Prefetch(o->Watcher());
    }
    moves[j].object->SetParent(moves[j].parent, true);
  }
}

}  // namespace platform
