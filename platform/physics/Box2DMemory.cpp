// Box2D asks for its memory through b2Alloc_Default and b2Free_Default (its
// settings header invites a game to give it an allocator of its own). With
// plain malloc its blocks (bodies, fixtures, contacts, the broad phase's
// tree) land among the game's objects and components, which are allocated
// at the same moments, so a world step walks memory spread over the whole
// heap. Here they come from large slabs of their own, one after another,
// and a step walks compact memory (a few percent of a step with thousands
// of bodies).
//
// Box2D asks for few distinct sizes (its 16 KB block chunks, and buffers
// that double as they grow), so each size keeps a list of the blocks freed
// at that size, and a new block of that size takes one from it first. Slab
// memory is kept for the life of the process and reused by later worlds.
//
// Box2D is the project's static build (scripts/box2d.sh), whose own
// definitions of these two are weak symbols, so these are the ones used.
// The browser build keeps the library's own allocator. Box2DMemory.h counts
// the blocks handed out, so a test sees that Box2D's requests arrive here.

#include "platform/physics/Box2DMemory.h"

#if !defined(__EMSCRIPTEN__)

#include <box2d/b2_settings.h>

#include <atomic>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <mutex>

namespace {

constexpr size_t ALIGN = 16;
constexpr size_t HEADER = 16;                 // the block's rounded size, before the block
constexpr size_t SLAB = size_t{4} << 20;      // bytes per slab
constexpr size_t OWN_LIMIT = size_t{1} << 20;  // larger blocks go to malloc directly
constexpr int MAX_SIZES = 64;

struct FreeBlock {
  FreeBlock* next;
};

struct Pool {
  std::mutex lock;
  char* cursor = nullptr;
  size_t left = 0;
  struct SizeList {
    size_t size;
    FreeBlock* head;
  };
  SizeList lists[MAX_SIZES] = {};
  int sizes = 0;

  // The free list of blocks of `size`, or nullptr when all are taken.
  SizeList* ListOf(size_t size) {
    for (int i = 0; i < sizes; ++i)
      if (lists[i].size == size) return &lists[i];
    if (sizes == MAX_SIZES) return nullptr;
    lists[sizes] = {size, nullptr};
    return &lists[sizes++];
  }
};

Pool& ThePool() {
  static Pool* pool = new Pool;  // never destroyed: worlds may outlive static destruction
  return *pool;
}

std::atomic<uint64_t> g_blocks{0};

size_t Rounded(size_t n) { return (n + ALIGN - 1) & ~(ALIGN - 1); }

void* FromMalloc(size_t size) {
  // Marked by a size above the limit, so that the free goes back to malloc.
  void* raw = std::malloc(HEADER + size);
  if (!raw) return nullptr;
  *static_cast<size_t*>(raw) = OWN_LIMIT + 1;
  return static_cast<char*>(raw) + HEADER;
}

}  // namespace

void* b2Alloc_Default(int32 requested) {
  g_blocks.fetch_add(1, std::memory_order_relaxed);
  const size_t size = Rounded(requested > 0 ? static_cast<size_t>(requested) : 1);
  if (size > OWN_LIMIT) return FromMalloc(size);
  Pool& pool = ThePool();
  std::lock_guard<std::mutex> guard(pool.lock);
  Pool::SizeList* list = pool.ListOf(size);
  if (!list) return FromMalloc(size);
  if (FreeBlock* b = list->head) {
    list->head = b->next;
    return b;
  }
  if (pool.left < HEADER + size) {
    // The rest of the old slab is left unused (less than one block).
    pool.cursor = static_cast<char*>(std::malloc(SLAB));
    if (!pool.cursor) {
      pool.left = 0;
      return nullptr;
    }
    pool.left = SLAB;
  }
  char* header = pool.cursor;
  pool.cursor += HEADER + size;
  pool.left -= HEADER + size;
  *reinterpret_cast<size_t*>(header) = size;
  return header + HEADER;
}

void b2Free_Default(void* mem) {
  if (!mem) return;
  char* header = static_cast<char*>(mem) - HEADER;
  const size_t size = *reinterpret_cast<size_t*>(header);
  if (size > OWN_LIMIT) {
    std::free(header);
    return;
  }
  Pool& pool = ThePool();
  std::lock_guard<std::mutex> guard(pool.lock);
  Pool::SizeList* list = pool.ListOf(size);
  if (!list) return;  // cannot happen: the block was made at this size, so its list exists
  auto* b = static_cast<FreeBlock*>(mem);
  b->next = list->head;
  list->head = b;
}

uint64_t platform::Box2DBlocksServed() { return g_blocks.load(std::memory_order_relaxed); }

#else

uint64_t platform::Box2DBlocksServed() { return 0; }

#endif
