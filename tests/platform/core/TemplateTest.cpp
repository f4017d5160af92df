// Templates, copies and the errors bad content gives.

#include "platform/core/Template.h"
#include "platform/anim/GraphPlayer.h"
#include "platform/physics/PhysicsBody.h"

#include <gtest/gtest.h>

#include "Recorder.h"
#include "TestEngine.h"
#include "platform/core/Engine.h"
#include "platform/core/Layers.h"

using namespace platform;
using testing_support::Recorder;
using testing_support::TestEngine;

namespace {
// Builds objects from templates and from live objects, and checks names, poses, field values,
// references, hook order and object counts, then the messages that bad content gives. Counted is a
// plain record that lists its members through Visit; RecordHolder exposes it as a component field,
// so content can misspell a member inside a nested record. Tests that build objects start their
// own TestEngine, while Recorder's journal is shared between tests and is cleared before it is
// compared. The last test needs no engine and calls the enum readers directly.
struct Counted {
  int count = 0;
  std::string label;
  // The names given to the visitor are the keys content may use. "cuont" in
  // Bad/UnknownRecordMember matches neither of them, which gives the error path
  // /object/components/0/record/cuont.
  template <class V>
  void Visit(V& v) {
    v("count", count);
    v("label", label);
  }
};
class RecordHolder : public Component {
 public:
  Counted record;
  static void Describe(TypeBuilder<RecordHolder>& t) { t.Field("record", &RecordHolder::record); }
};
ZK_COMPONENT(RecordHolder, "RecordHolder");
}  // namespace

TEST(Templates, InstanceIsNamedCloneWithFieldsAndReferencesInsideTheTree) {
  TestEngine t({.content = "core"});
  // Entries left by an earlier test would break the exact comparison of the journal below.
  Recorder::Journal().clear();
  auto tmpl = Resources::Require<Template>("Templates/Thing");
  Object* o = Object::CreateFrom(*tmpl);
  EXPECT_EQ(o->Name(), "Thing(Clone)");
  EXPECT_EQ(o->Layer(), Layers::NumberOf("Things"));
  EXPECT_NEAR(o->ZAngle(), 90, 1e-4);
  ASSERT_EQ(o->ChildCount(), 1u);
  Object* arm = o->Child(0);
  // The turn takes (1, 0) to (0, 1), so with an unscaled root at (1, 2) the arm lands at (1, 3).
  EXPECT_NEAR(arm->Position().x, 1, 1e-5);  // local (1,0) turned by 90 degrees
  EXPECT_NEAR(arm->Position().y, 3, 1e-5);
  auto* r = o->Find<Recorder>();
  auto* ar = arm->Find<Recorder>();
  EXPECT_EQ(r->tag, "thing");
  EXPECT_EQ(r->numbers, (std::vector<float>{1, 2.5f}));
  // References are checked in both directions and of both sorts: the root's target is an object,
  // the arm's peer is a component.
  EXPECT_EQ(r->target.Get(), arm);
  EXPECT_EQ(ar->peer.Get(), r);
  // Hooks ran for the whole instance before CreateFrom returned.
  EXPECT_EQ(Recorder::Journal(), (std::vector<std::string>{"thing:created", "thing:enabled", "arm:created", "arm:enabled"}));

  // A copy of the live instance remaps references to the copy's own parts.
  Object* copy = Object::CreateFrom(*o);
  // The suffix is added to the name of whatever was copied, and that was already a clone.
  EXPECT_EQ(copy->Name(), "Thing(Clone)(Clone)");
  auto* cr = copy->Find<Recorder>();
  auto* car = copy->Child(0)->Find<Recorder>();
  EXPECT_EQ(cr->target.Get(), copy->Child(0));
  EXPECT_EQ(car->peer.Get(), cr);
  // The root counts as part of the copied tree, so a reference to it is remapped as well.
  EXPECT_EQ(car->target.Get(), copy);
  EXPECT_EQ(cr->numbers, r->numbers);

  // References that leave the copied tree keep pointing at the original.
  Object* armCopy = Object::CreateFrom(*arm, copy);
  EXPECT_EQ(armCopy->Parent(), copy);
  // Only the arm was copied, so o and its Recorder lie outside the tree. The new parent has
  // matching parts of its own, but they are not substituted.
  EXPECT_EQ(armCopy->Find<Recorder>()->target.Get(), o);
  EXPECT_EQ(armCopy->Find<Recorder>()->peer.Get(), r);

  // An instance placed in the world under a parent.
  Object* placed = Object::CreateFrom(*tmpl, Vec3{5, 6, 0}, Quat::Euler(0, 0, 45), copy);
  EXPECT_EQ(placed->Parent(), copy);
  EXPECT_NEAR(placed->Position().x, 5, 1e-4);
  EXPECT_NEAR(placed->Position().y, 6, 1e-4);
  EXPECT_NEAR(placed->ZAngle(), 45, 1e-3);
}

TEST(Templates, EveryInstanceIsCopiedFromAPrototypeThatStaysOutOfTheWorld) {
  TestEngine t({.content = "core"});
  auto tmpl = Resources::Require<Template>("Templates/Thing");
  // Counted after the template is loaded but before the first instance, so a prototype placed in
  // the world would show up as more than two new objects.
  size_t before = t.engine().ObjectCount();
  Object* first = Object::CreateFrom(*tmpl);
  EXPECT_EQ(t.engine().ObjectCount(), before + 2) << "only the instance's two objects are in the world";
  auto* r1 = first->Find<Recorder>();
  // A string, a list and a child's transform are changed in turn; any of them shared with the
  // prototype would show in the second instance.
  r1->tag = "changed";
  r1->numbers.push_back(9);
  first->Child(0)->SetLocalPosition({7, 7, 0});
  Object* second = Object::CreateFrom(*tmpl);
  auto* r2 = second->Find<Recorder>();
  EXPECT_EQ(r2->tag, "thing") << "a change to one instance leaks into no other";
  EXPECT_EQ(r2->numbers, (std::vector<float>{1, 2.5f}));
  EXPECT_EQ(r2->target.Get(), second->Child(0));
  EXPECT_EQ(second->Child(0)->Find<Recorder>()->peer.Get(), r2);
  EXPECT_NEAR(second->Child(0)->LocalPosition().x, 1, 1e-6);
  // The root's component is created before the child's, the same order the hooks follow.
  EXPECT_LT(r2->CreationSeq(), second->Child(0)->Find<Recorder>()->CreationSeq()) << "creation order as described";
  // Two instances with a Recorder on the root and on the arm make 4; a prototype that could be
  // found would raise the number.
  EXPECT_EQ(t.engine().FindAll<Recorder>().size(), 4u);
  // Objects of the prototype are never found.
  EXPECT_EQ(t.engine().FindObject("Arm"), first->Child(0));
}

TEST(Templates, BadContentNamesTheFileAndThePlace) {
  TestEngine t({.content = "core"});
  struct Case {
    const char* path;
    // The first fragment is the file and the place in it, the second says what is wrong there.
    const char* fragments[2];
  };
  const Case cases[] = {
      {"Bad/UnknownType", {"Bad/UnknownType.json: /object/components/0/type", "NoSuchThing"}},
      {"Bad/UnknownField", {"Bad/UnknownField.json: /object/children/0/components/0/colour", "unknown field"}},
      {"Bad/Malformed", {"Bad/Malformed.json: line 2", "malformed JSON"}},
      {"Bad/WrongKind", {"Bad/WrongKind.json: /kind", "expected \"template\""}},
      {"Bad/StrayChildren", {"Bad/StrayChildren.json: /children", "unknown key \"children\""}},
  };
  for (const auto& c : cases) {
    try {
      // These files are refused while loading, before any object is built. A file that was absent
      // would give null instead of an error and reach the failure below.
      Resources::Load<Template>(c.path);
      ADD_FAILURE() << c.path << " loaded";
    } catch (const ContentError& e) {
      for (const char* f : c.fragments) EXPECT_NE(std::string(e.what()).find(f), std::string::npos) << e.what();
    }
  }
  try {
    Resources::Load<SceneAsset>("Bad/StrayScene");
    ADD_FAILURE() << "a scene with a stray member loaded";
  } catch (const ContentError& e) {
    EXPECT_NE(std::string(e.what()).find("Bad/StrayScene.json: /object: unknown key \"object\""), std::string::npos) << e.what();
  }
  // Field values and references are checked when an instance is built; a
  // failed build leaves nothing behind.
  size_t before = t.engine().ObjectCount();
  // Here the whole message is compared. An error inside a nested template names the nested file:
  // Bad/BadNestedTemplate reports Bad/Malformed.json, and a loop is reported at the file that
  // closes it.
  const std::pair<const char*, const char*> buildCases[] = {
      {"Bad/BadReference", "Bad/BadReference.json: /object/components/0/target: reference \"nobody\" resolves to nothing"},
      {"Bad/WrongValue", "Bad/WrongValue.json: /object/components/0/tag: expected a string"},
      {"Bad/BadLayer", "Bad/BadLayer.json: /object/children/0/layer: unknown layer \"Nowhere\""},
      {"Bad/BadNestedTemplate", "Bad/Malformed.json: line 2, column 28: malformed JSON (syntax error while parsing object key - unexpected '}'; expected string literal)"},
      {"Bad/SelfNesting", "Bad/NestingBack.json: /object/template: template \"Bad/SelfNesting\" contains itself"},
      {"Bad/UnknownRecordMember", "Bad/UnknownRecordMember.json: /object/components/0/record/cuont: unknown member \"cuont\""},
  };
  for (const auto& [path, message] : buildCases) {
    // Loading has to succeed for these, since the error belongs to the build; one thrown here is
    // outside the try and ends the test.
    auto tmpl = Resources::Require<Template>(path);
    for (int attempt = 0; attempt < 2; ++attempt) {  // told again, not remembered as built
      try {
        Object::CreateFrom(*tmpl);
        ADD_FAILURE() << path << " built";
      } catch (const ContentError& e) {
        EXPECT_EQ(std::string(e.what()), message);
      }
    }
  }
  // Six templates tried twice make twelve failed builds, and none may leave an object in the
  // world.
  EXPECT_EQ(t.engine().ObjectCount(), before);
  // Load answers a missing file with null and Require throws. A path that climbs out of the
  // content folder also gives null.
  EXPECT_EQ(Resources::Load<Template>("Bad/Missing"), nullptr);
  EXPECT_THROW(Resources::Require<Template>("Bad/Missing"), ContentError);
  EXPECT_EQ(Resources::Load<Template>("../outside"), nullptr);
}

TEST(Templates, OperationsAreCalledByName) {
  TestEngine t;
  Recorder::Journal().clear();
  Object* o = Object::Create("o");
  o->Add<Recorder>()->tag = "x";
  // Drops what adding the component journaled, so that only the operation's own entry remains to
  // compare.
  Recorder::Journal().clear();
  EXPECT_TRUE(o->CallOperation("Ping", "hi"));
  // An unknown operation returns false and journals nothing, as the single expected entry shows.
  EXPECT_FALSE(o->CallOperation("Pong"));
  EXPECT_EQ(Recorder::Journal(), (std::vector<std::string>{"x:ping(hi)"}));
}

// The named enums share one reader: names, numbers where allowed, and an
// error that lists the names.
TEST(Templates, NamedEnumsReadTheirNamesAndRefuseAnythingElseListingThem) {
  FieldContext ctx;
  // File and place serve the error message; the values are passed in directly and no file is read.
  ctx.file = "f.json";
  ctx.place = "bodyType";
  // Starts at a value that neither load below gives, so each check proves that the reader wrote
  // its result.
  BodyType body = BodyType::Dynamic;
  FieldTraits<BodyType>::Load(Json("static"), body, ctx);
  EXPECT_EQ(body, BodyType::Static);
  FieldTraits<BodyType>::Load(Json(1), body, ctx);
  EXPECT_EQ(body, BodyType::Kinematic);
  struct Bad {
    Json value;
    bool numbersAllowed;
  };
  // Names are case sensitive, 3 and -1 match no value, and 1.0 is refused although the integer 1
  // was accepted above: the number must be stored as an integer.
  for (const Bad& bad : {Bad{Json("Static"), true}, Bad{Json(3), true}, Bad{Json(-1), true}, Bad{Json(1.0), true},
                         Bad{Json(nullptr), true}}) {
    SCOPED_TRACE(bad.value.dump());
    try {
      FieldTraits<BodyType>::Load(bad.value, body, ctx);
      ADD_FAILURE() << "accepted";
    } catch (const ContentError& e) {
      EXPECT_NE(std::string(e.what()).find("expected \"dynamic\", \"kinematic\" or \"static\""), std::string::npos) << e.what();
    }
  }
  // An enum read by name only refuses its numbers.
  GraphClock mode = GraphClock::Scaled;
  FieldTraits<GraphClock>::Load(Json("unscaled"), mode, ctx);
  EXPECT_EQ(mode, GraphClock::Unscaled);
  try {
    FieldTraits<GraphClock>::Load(Json(0), mode, ctx);
    ADD_FAILURE() << "accepted a number";
  } catch (const ContentError& e) {
    EXPECT_NE(std::string(e.what()).find("expected \"scaled\" or \"unscaled\""), std::string::npos) << e.what();
  }
}
