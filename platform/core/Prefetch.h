#pragma once
// Asking for memory ahead of a walk over scattered objects, so that the
// waits of a long walk overlap. The engine's passes use this one helper (the
// physics push and write-back, re-parenting, the hook walks of a hierarchy
// edit); game code walks through the engine and asks for nothing itself
// (the Layering test keeps it so). See docs/performance.md for what each
// walk gains.

namespace platform {

/// Asks for the cache line holding `p`; a hint, never a fault.
inline void Prefetch(const void* p) { __builtin_prefetch(p); }

}  // namespace platform
