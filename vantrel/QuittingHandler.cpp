/*
 * Remembers the generation of the engine it subscribed to and compares it with the current one
 * before subscribing or unsubscribing, so repeated calls have no further effect.
 */
#include "vantrel/QuittingHandler.h"

#include "platform/core/Engine.h"

namespace vantrel {

bool QuittingHandler::IsSet() const {
  platform::Engine* e = platform::Engine::Current();
  return e && _generation != 0 && _generation == e->Generation();
}

void QuittingHandler::Subscribe() {
  platform::Engine* e = platform::Engine::Current();
  if (!e || IsSet()) return;
  e->Quitting().Subscribe(platform::Callback::Of(_fn));
  _generation = e->Generation();
}

void QuittingHandler::Unsubscribe() {
  if (IsSet()) platform::Engine::Current()->Quitting().Unsubscribe(platform::Callback::Of(_fn));
  _generation = 0;
}

}  // namespace vantrel
