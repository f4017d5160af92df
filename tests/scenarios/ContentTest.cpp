// Every template and scene of the real content loads, and every template
// builds an instance without a complaint.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "TestEngine.h"
#include "platform/core/Files.h"
#include "platform/core/Json.h"
#include "platform/core/Object.h"
#include "platform/core/Resources.h"
#include "platform/core/Template.h"

using namespace platform;
using testing_support::TestEngine;

TEST(Content, EveryTemplateAndSceneLoadsAndEveryTemplateBuilds) {
  TestEngine t;
  namespace fs = std::filesystem;
  const fs::path root = testing_support::ContentPath();
  int templates = 0, scenes = 0;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.path().extension() != ".json") continue;
    std::string text;
    ASSERT_TRUE(Files::ReadText(entry.path().string(), text));
    // The false turns exceptions off: text that does not parse becomes a discarded value, which is
    // no object, so the next line moves on.
    Json j = Json::parse(text, nullptr, false);
    if (!j.is_object() || !j.contains("kind")) continue;
    // Resource paths are relative to the root, without extension and with forward slashes on any
    // platform: Content/TNT.json becomes Content/TNT.
    std::string path = fs::relative(entry.path(), root).replace_extension().generic_string();
    SCOPED_TRACE(path);
    try {
      if (j["kind"] == "template") {
        Object* o = Object::CreateFrom(*Resources::Require<Template>(path));
        Object::Destroy(o);
        t.Frame();
        ++templates;
      } else if (j["kind"] == "scene") {
        Resources::Require<SceneAsset>(path);
        ++scenes;
      }
    } catch (const std::exception& e) {
      // Caught per file, so one failure is recorded with its path from the trace and the walk goes
      // on.
      ADD_FAILURE() << e.what();
    }
  }
  // Lower bounds keep the test from passing when the walk finds little or nothing to load.
  EXPECT_GT(templates, 20);
  EXPECT_GE(scenes, 2);
  EXPECT_EQ(t.Problems(), 0) << t.Dump();
}
