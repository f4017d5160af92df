/*
 * Passes a component's requests on to the engine or its type record; a missing engine, owner or
 * type gives a quiet no-op, false or a fallback name.
 */
#include "platform/core/Component.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/TypeRegistry.h"

namespace platform {

void Component::SetEnabled(bool enabled) {
  if (_enabled == enabled) return;
  _enabled = enabled;
  // The flag is already new when the engine is told.
  if (_object && _object->_engine) _object->_engine->NotifyEnabledChanged(this);
}

bool Component::StartRoutine(Routine routine) {
  Engine* e = Engine::Current();
  if (!e || !routine) return false;
  return e->Routines().Start(this, std::move(routine));
}

bool Component::CallOperation(std::string_view name, const std::string& arg) {
  if (!_type) return false;
  const OperationInfo* op = _type->FindOperation(name);
  if (!op) return false;
  // True means only that the operation was found and called.
  op->call(*this, arg);
  return true;
}

std::string_view Component::TypeName() const { return _type ? std::string_view(_type->name) : std::string_view("Component"); }

}  // namespace platform
