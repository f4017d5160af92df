// Box2D's allocations reach the project's allocator (Box2DMemory.cpp) on
// native builds. Box2D's own default allocator is a weak symbol that ours
// replaces at link time: if the link ever picked the library's instead (a
// shared Box2D, a changed build), the world would still run, only slower,
// and nothing else would notice.
#include "platform/physics/Box2DMemory.h"

#include <gtest/gtest.h>

#include "TestEngine.h"
#include "platform/core/Object.h"
#include "platform/physics/CollisionCircle.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/PhysicsBody.h"

using namespace platform;
using testing_support::TestEngine;

TEST(Box2DMemory, TheWorldsBodiesShapesAndContactsComeFromTheProjectsAllocator) {
#if defined(__EMSCRIPTEN__)
  GTEST_SKIP() << "the browser build keeps the library's own allocator";
#else
  const uint64_t before = Box2DBlocksServed();
  TestEngine t{{.content = "physics"}};
  EXPECT_GT(Box2DBlocksServed(), before) << "the world itself (its block allocator, broad phase, contact manager)";
  const uint64_t withWorld = Box2DBlocksServed();
  // Enough overlapping bodies that Box2D needs more than its first chunks.
  for (int i = 0; i < 300; ++i) {
    Object* o = Object::Create("ball");
    o->SetPosition({static_cast<float>(i % 20) * 0.5f, static_cast<float>(i / 20) * 0.5f, 0});
    o->Add<PhysicsBody>();
    o->Add<CollisionCircle>()->radius = 0.4f;
  }
  PhysicsWorld::Current()->Sync();
  t.Frames(3);
  EXPECT_GT(PhysicsWorld::Current()->BodyCount(), 299);
  EXPECT_GT(Box2DBlocksServed(), withWorld) << "bodies, fixtures and contacts";
#endif
}
