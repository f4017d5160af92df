// Content written with the engine's old names fails to load, and the error
// names the new one. (This file keeps the old names on purpose.)
#include "platform/core/OldTypeNames.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/core/Json.h"
#include "platform/core/Template.h"
#include "platform/core/TypeRegistry.h"

using namespace platform;

namespace {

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
    const char* mustSay;
  };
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
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.object);
    const std::string error = LoadError(c.object);
    ASSERT_FALSE(error.empty()) << "loaded";
    EXPECT_NE(error.find(c.mustSay), std::string::npos) << error;
    EXPECT_NE(error.find("Content/Old.json"), std::string::npos) << error;
  }
  // A name that was never the engine's is simply unknown.
  EXPECT_EQ(LoadError(R"({"components": [{"type": "Rigidbody3D"}]})").find("now called"), std::string::npos);
}

}  // namespace
