// Content written with the engine's old names fails to load, and the error
// names the new one. (This file keeps the old names on purpose.)
#include "platform/core/OldTypeNames.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/anim/AnimationGraph.h"
#include "platform/core/Json.h"
#include "platform/core/Resources.h"
#include "platform/core/Template.h"
#include "platform/core/TypeRegistry.h"
#include "TestEngine.h"

using namespace platform;

namespace {

// Feeds content that uses old names to the loaders and checks the text of the ContentError that
// comes back. Component descriptions go through LoadError, which turns the outcome into a string:
// the message when validation refuses the object, or empty when it accepts it. Graph layers go
// straight to AnimationGraph::FromJson, and an old asset kind is read through Resources, which
// needs a running TestEngine. Exceptions of other types are not caught and fail the running test.
std::string LoadError(const char* object) {
  try {
    TemplateInstancer::Validate(Json::parse(object), "Content/Old.json", "/object");
  } catch (const ContentError& e) {
    return e.what();
  }
  return "";
}

TEST(OldTypeNames, ContentWithAnOldComponentTypeNameFailsNamingTheNewOne) {
  struct Case {
    const char* object;
    // The quotes are part of the expected text, so "graph" must appear as a whole quoted name and
    // not as a piece of a longer word.
    const char* mustSay;
  };
  // Two sorts of case are mixed: an old component type, and a current type that holds an old field
  // key. The CircleCollider2D case sits under "children", so it also shows that validation goes
  // down the tree.
  const Case cases[] = {
      {R"({"components": [{"type": "Rigidbody2D", "mass": 5}]})", "\"PhysicsBody\""},
      {R"({"children": [{"components": [{"type": "CircleCollider2D", "radius": 1}]}]})", "\"CollisionCircle\""},
      {R"({"components": [{"type": "BoxCollider2D"}]})", "\"CollisionBox\""},
      {R"({"components": [{"type": "PolygonCollider2D"}]})", "\"CollisionPolygon\""},
      {R"({"components": [{"type": "AudioSource"}]})", "\"SoundPlayer\""},
      {R"({"components": [{"type": "Canvas"}]})", "\"UIRoot\""},
      {R"({"components": [{"type": "UIRect", "anchorMin": [0, 0]}]})", "\"anchorFrom\""},
      {R"({"components": [{"type": "UIRect", "anchoredPosition": [0, 0]}]})", "\"anchorOffset\""},
      {R"({"components": [{"type": "UIRoot", "referenceResolution": [1920, 1080]}]})", "\"designSize\""},
      {R"({"components": [{"type": "Animator"}]})", "\"GraphPlayer\""},
      {R"({"components": [{"type": "GraphPlayer", "controller": "Animations/Menu"}]})", "\"graph\""},
      {R"({"components": [{"type": "GraphPlayer", "updateMode": "unscaled"}]})", "\"clock\""},
      {R"({"components": [{"type": "Camera", "orthographicSize": 5}]})", "\"halfHeight\""},
      {R"({"components": [{"type": "Button", "onClick": []}]})", "\"onPress\""},
      {R"({"components": [{"type": "Button", "interactable": false}]})", "\"pressable\""},
      {R"({"components": [{"type": "Image", "raycastTarget": false}]})", "\"catchesPointer\""},
      {R"({"components": [{"type": "Label", "raycastTarget": true}]})", "\"catchesPointer\""},
      {R"({"components": [{"type": "ScrollView", "scrollSensitivity": 30}]})", "\"wheelStep\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.object);
    const std::string error = LoadError(c.object);
    // An accepted object has no message to search, so the test stops at the first one.
    ASSERT_FALSE(error.empty()) << "loaded";
    EXPECT_NE(error.find(c.mustSay), std::string::npos) << error;
    EXPECT_NE(error.find("Content/Old.json"), std::string::npos) << error;
  }
  // A name that was never the engine's is simply unknown.
  EXPECT_EQ(LoadError(R"({"components": [{"type": "Rigidbody3D"}]})").find("now called"), std::string::npos);
}

// Asset files: the old kind of an animation graph, and the old keys of its
// transitions and layers.
TEST(OldTypeNames, AnAnimationGraphWithAnOldKindOrKeyFailsNamingTheNewOne) {
  struct Case {
    // JSON text of a single layer, spliced into the "layers" array below. It is the only element
    // there, hence the index in "/layers/0/anyStateTransitions".
    const char* layer;
    const char* mustSay;
  };
  const Case cases[] = {
      {R"({"name": "Base", "defaultState": "A", "states": [{"name": "A"}], "anyStateTransitions": []})",
       "/layers/0/anyStateTransitions: key \"anyStateTransitions\" is now called \"fromAnyState\""},
      {R"({"name": "Base", "defaultState": "A", "states": [{"name": "A", "transitions": [{"to": "A", "exitTime": 1}]}]})",
       "key \"exitTime\" is now called \"atTime\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layer);
    Json graph = Json::parse(std::string(R"({"kind": "graph", "layers": [)") + c.layer + "]}");
    AssetContext ctx{"Animations/Old", "Animations/Old.json"};
    // Stays empty if the graph loads; the search below then finds nothing and fails, so no
    // separate check for "loaded" is needed.
    std::string error;
    try {
      AnimationGraph::FromJson(graph, ctx);
    } catch (const ContentError& e) {
      error = e.what();
    }
    EXPECT_NE(error.find(c.mustSay), std::string::npos) << error;
  }

  // The kind is checked here on the way through Resources, with the engine pointed at this test's
  // own content folder.
  testing_support::TestEngine t({.content = "OldTypeNames"});
  std::string error;
  try {
    Resources::Require<AnimationGraph>("Animations/OldKind");
  } catch (const ContentError& e) {
    error = e.what();
  }
  EXPECT_NE(error.find("Animations/OldKind.json: /kind: kind \"controller\" is now called \"graph\""), std::string::npos)
      << error;
}

}  // namespace
