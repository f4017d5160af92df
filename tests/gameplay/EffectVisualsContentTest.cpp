// The effect-visual templates of the real content: each one plays its burst
// and removes itself, and the bursts stack in a readable order.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>

#include "TestEngine.h"
#include "game/gameplay/GameConfig.h"
#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/core/Resources.h"
#include "platform/core/Template.h"
#include "platform/core/Time.h"
#include "platform/render/ShapeRenderer.h"
#include "platform/render/TextRenderer.h"

using platform::Object;
using platform::Ref;
using testing_support::TestEngine;

namespace {

// The range starts inverted, so the first order added becomes both ends, and merging a range that
// is still empty changes nothing.
struct OrderRange {
  int lo = INT_MAX, hi = INT_MIN;
  void Add(int order) {
    lo = std::min(lo, order);
    hi = std::max(hi, order);
  }
  void Add(const OrderRange& r) {
    lo = std::min(lo, r.lo);
    hi = std::max(hi, r.hi);
  }
};

// Walks the whole tree below the object, because a visual may draw from its children. Components
// that are neither shapes nor texts leave the range alone.
void Collect(const Object& o, OrderRange& r) {
  for (const auto& c : o.Components()) {
    if (auto* s = dynamic_cast<const platform::ShapeRenderer*>(c.get())) r.Add(s->order);
    if (auto* t = dynamic_cast<const platform::TextRenderer*>(c.get())) r.Add(t->order);
  }
  for (const Object* child : o.Children()) Collect(*child, r);
}

// The orders are read from a real instance, which is destroyed again before returning. The range
// holds plain numbers, so it outlives the instance.
OrderRange Orders(const char* path) {
  Object* o = Object::CreateFrom(*platform::Resources::Require<platform::Template>(path));
  OrderRange r;
  Collect(*o, r);
  Object::Destroy(o);
  return r;
}

// An unknown bucket is recorded as a failure and yields an empty range. It has to be EXPECT here,
// since a fatal assertion can't be used in a function that returns a value.
OrderRange BucketOrders(const char* bucket) {
  OrderRange r;
  const zarnock::GameConfig::Bucket* paths = zarnock::GameConfig::FindBucket(bucket);
  EXPECT_NE(paths, nullptr) << bucket;
  if (paths)
    for (const std::string& p : *paths) r.Add(Orders(p.c_str()));
  return r;
}

// Both tests loop over this list, so a new effect bucket is covered only once it is named here.
constexpr const char* EFFECT_BUCKETS[] = {"EffectVisualsThud",   "EffectVisualsShot", "EffectVisualsSticky",
                                          "EffectVisualsTNT",    "EffectVisualsPlayer", "EffectVisualsNice"};

}  // namespace

TEST(EffectVisualsContent, EveryVisualAnimatesAndEndsItselfWithinASecondEvenWhenTimeStands) {
  TestEngine t;
  for (const char* bucket : EFFECT_BUCKETS) {
    const zarnock::GameConfig::Bucket* paths = zarnock::GameConfig::FindBucket(bucket);
    ASSERT_NE(paths, nullptr) << bucket;
    for (const std::string& path : *paths) {
      SCOPED_TRACE(path);
      // At scale 0 an animation driven by scaled time would never finish, so the second pass shows
      // that the visuals run on real time.
      for (float timeScale : {1.0f, 0.0f}) {
        platform::Time::SetTimeScale(timeScale);
        Ref<Object> visual = Object::CreateFrom(*platform::Resources::Require<platform::Template>(path));
        // 15 frames are a quarter of a second, and the 45 that follow complete 60 frames, or one
        // second. The Ref turns false once the object is gone, where a raw pointer would dangle.
        t.Frames(15);
        EXPECT_TRUE(visual) << "still bursting after a quarter of a second";
        t.Frames(45);
        EXPECT_FALSE(visual) << "gone within a second at time scale " << timeScale;
      }
    }
  }
  // The last pass left time standing, so the normal scale is put back.
  platform::Time::SetTimeScale(1);
  EXPECT_EQ(t.Problems(), 0) << t.Dump();
}

TEST(EffectVisualsContent, BurstsDrawOverBodiesShotInFrontOfTNTAndTheBonusOnTop) {
  TestEngine t;
  OrderRange bodies;
  for (const char* bucket : {"TrashSmall", "TrashMedium", "TrashLarge", "TrashDeath"}) bodies.Add(BucketOrders(bucket));
  for (const char* path : {"Content/Ship", "Content/TNT", "Content/Turret", "Content/TurretBullet"})
    bodies.Add(Orders(path));
  // Comparing the lowest effect order with the highest body order covers every pair at once. Equal
  // orders fail too, because they would not settle which is drawn on top.
  for (const char* bucket : EFFECT_BUCKETS) EXPECT_GT(BucketOrders(bucket).lo, bodies.hi) << bucket;
  EXPECT_GT(BucketOrders("EffectVisualsShot").lo, BucketOrders("EffectVisualsTNT").hi);
  const OrderRange nice = BucketOrders("EffectVisualsNice");
  for (const char* bucket : EFFECT_BUCKETS) {
    // The bonus bucket is skipped because its lowest order can't exceed its own highest.
    if (std::string(bucket) != "EffectVisualsNice") {
      EXPECT_GT(nice.lo, BucketOrders(bucket).hi) << bucket;
    }
  }
}
