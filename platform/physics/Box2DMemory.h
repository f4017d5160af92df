#pragma once
// The project's allocator for Box2D (Box2DMemory.cpp) on native builds.

#include <cstdint>

namespace platform {

/// Blocks Box2D has asked of the project's allocator since the process
/// started (0 in the browser build, which keeps the library's own).
uint64_t Box2DBlocksServed();

}  // namespace platform
