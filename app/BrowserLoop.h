#pragma once
// The game in a browser page: the page's animation frames drive the engine
// instead of a blocking loop, and the data folder lives in IndexedDB.

#include <memory>

namespace platform {
class Engine;
}

namespace zarnock {

/// Hands the engine, made and not yet started, to the page's frame loop and
/// returns; main's caller never resumes. The loop starts it in frames of
/// their own. `afterFrame` runs after each frame the engine
/// survives; `beforeFrame`, given the frame's real time, returns the time it
/// is to last (a watched game's recorded one). Browser builds only.
int RunInBrowser(std::unique_ptr<platform::Engine> engine, void (*afterFrame)(), double (*beforeFrame)(double) = nullptr);

}  // namespace zarnock
