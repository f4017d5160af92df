/*
 * Creates the input source by name from a registry and passes each poll on to it until shutdown. A
 * source that cannot be created is replaced by the null one, so construction still completes and
 * the failure stays readable through Ready and Error.
 */
#include "platform/core/InputFacility.h"

#include "platform/core/Backends.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace platform {

namespace {
std::unique_ptr<Facility> MakeInputFacility(Engine& engine) { return std::make_unique<InputFacility>(engine); }
std::unique_ptr<InputSource> MakeNullSource(BackendContext&) { return std::make_unique<NullInputSource>(); }
}  // namespace

ZK_FACILITY(InputFacility::ORDER, &MakeInputFacility);
ZK_BACKEND(InputSource, "null", &MakeNullSource);

InputFacility::InputFacility(Engine& engine) {
  const EngineOptions& o = engine.Options();
  // A name in the options wins over both defaults, even in a headless run.
  std::string name = !o.backends.input.empty() ? o.backends.input : o.headless ? "null" : "sdl";
  BackendContext context{engine};
  _source = BackendRegistry<InputSource>::Create(name, context);
  _error = context.error;
  // Must be set before the fallback below, which makes _source non-null again.
  _ready = _source != nullptr;
  if (!_source) {
    Log::Error("input: " + _error + "; running without input devices");
    _source = std::make_unique<NullInputSource>();
  }
}

void InputFacility::SetSource(std::unique_ptr<InputSource> source) {
  _source = source ? std::move(source) : std::make_unique<NullInputSource>();
}

void InputFacility::PollInput() {
  if (_source) _source->Poll();
}

void InputFacility::Shutdown() { _source.reset(); }

}  // namespace platform
