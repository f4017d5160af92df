// The sticky templates of the real content: every body that sticks is on
// the "Sticky" layer and can explode.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "TestEngine.h"
#include "game/gameplay/Explosive.h"
#include "game/gameplay/Sticky.h"
#include "platform/core/Layers.h"
#include "platform/core/Object.h"
#include "platform/core/Resources.h"
#include "platform/core/Template.h"
#include "platform/physics/PhysicsBody.h"

using testing_support::TestEngine;

TEST(StickyContent, EveryStickyTemplateIsOnTheStickyLayerAndCanExplode) {
  TestEngine t;
  // Looked up once and asserted first, since the layer checks in the loop mean nothing without a
  // valid number.
  const int sticky = platform::Layers::NumberOf("Sticky");
  ASSERT_GE(sticky, 0);
  int found = 0;
  // Walks the real content folder, so a new sticky template is checked without being listed here.
  // Only the top folder is read, and files other than .json are skipped.
  for (const auto& entry : std::filesystem::directory_iterator(testing_support::ContentPath() + "/Content")) {
    if (entry.path().extension() != ".json") continue;
    const std::string path = "Content/" + entry.path().stem().string();
    SCOPED_TRACE(path);
    platform::Object* o = platform::Object::CreateFrom(*platform::Resources::Require<platform::Template>(path));
    // Templates without a Sticky are created too, but nothing more is asked of them.
    if (!o->Find<zarnock::Sticky>()) continue;
    ++found;
    EXPECT_EQ(o->Layer(), sticky);
    EXPECT_NE(o->Find<zarnock::Explosive>(), nullptr);
    EXPECT_NE(o->Find<platform::PhysicsBody>(), nullptr);
  }
  // Keeps the loop from passing because it found too little: 1 + 9 + 1 + 1 = 12. Adding or
  // removing a sticky template means changing this number.
  EXPECT_EQ(found, 12) << "the ship, nine trash bodies, the TNT and the turret";
  EXPECT_EQ(t.Problems(), 0) << t.Dump();
}
