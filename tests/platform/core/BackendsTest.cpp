// Backends by name: what each kind offers, what the engine options choose,
// and that an unknown name is a clear error that leaves the run going.

#include "platform/core/Backends.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "TestEngine.h"
#include "platform/audio/AudioBackend.h"
#include "platform/audio/AudioFacility.h"
#include "platform/core/InputFacility.h"
#include "platform/core/InputSource.h"
#include "platform/render/RenderBackend.h"
#include "platform/render/RenderFacility.h"
#include "platform/render/WindowBackend.h"

using namespace platform;
using testing_support::TestEngine;
using testing_support::TestEngineOptions;

namespace {
// Exact, case-sensitive search. An empty list gives false, and the position of a name in the list
// plays no part.
bool Has(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}
}  // namespace

// Each check asks whether a name is present instead of comparing whole lists, so registering a
// further backend keeps this test passing while a removed or renamed one breaks it.
TEST(Backends, EveryKindOffersItsDesktopAndHeadlessBackends) {
  EXPECT_TRUE(Has(BackendRegistry<WindowBackend>::Names(), "sdl"));
  EXPECT_TRUE(Has(BackendRegistry<WindowBackend>::Names(), "null"));
  EXPECT_TRUE(Has(BackendRegistry<RenderBackend>::Names(), "sdl"));
  EXPECT_TRUE(Has(BackendRegistry<RenderBackend>::Names(), "software"));
  EXPECT_TRUE(Has(BackendRegistry<RenderBackend>::Names(), "null"));
  EXPECT_TRUE(Has(BackendRegistry<InputSource>::Names(), "sdl"));
  EXPECT_TRUE(Has(BackendRegistry<InputSource>::Names(), "null"));
  EXPECT_TRUE(Has(BackendRegistry<AudioBackend>::Names(), "sdl"));
  EXPECT_TRUE(Has(BackendRegistry<AudioBackend>::Names(), "null"));
}

TEST(Backends, TheOptionsChooseThePainter) {
  for (const char* name : {"", "software", "null"}) {
    TestEngineOptions o;
    o.backends.render = name;
    TestEngine t(o);
    // Requested before the frame runs, so that ReadBack below follows a frame that had a render
    // pending.
    t.engine().RequestRender();
    t.Frame();
    Picture p;
    bool painted = t.engine().GetFacility<RenderFacility>()->ReadBack(p);
    // The conversion to std::string makes this compare text; two char pointers would compare
    // addresses. Only "null" is expected to give no picture.
    EXPECT_EQ(painted, std::string(name) != "null") << name;
    // Holds for "null" as well: choosing to paint nothing must not count as a problem.
    EXPECT_EQ(t.Problems(), 0) << name << "\n" << t.Dump();
  }
}

TEST(Backends, UnknownNamesAreReportedWithTheKnownOnesAndTheRunGoesOn) {
  TestEngineOptions o;
  o.backends.render = "nope";
  o.backends.audio = "nope";
  o.backends.input = "nope";
  TestEngine t(o);
  // The searched text runs into the list of known names, so "null" has to come before "sdl" in it.
  // The closing bracket is left out, which lets more names follow.
  EXPECT_EQ(t.log().CountContaining(LogLevel::Error, "unknown audio backend \"nope\" (known: null, sdl"), 1) << t.Dump();
  EXPECT_EQ(t.log().CountContaining(LogLevel::Error, "unknown input backend \"nope\""), 1) << t.Dump();
  EXPECT_FALSE(t.engine().GetFacility<InputFacility>()->Ready());
  EXPECT_FALSE(AudioFacility::Current()->Audible());
  t.engine().RequestRender();
  t.Frames(3);
  // Three frames have run by now, so a count of 1 also shows that the message is not repeated for
  // each frame.
  EXPECT_EQ(t.log().CountContaining(LogLevel::Error, "unknown render backend \"nope\""), 1) << t.Dump();
  EXPECT_EQ(Time::FrameCount(), 3u);
}

TEST(Backends, AWindowlessPainterOfTheWindowKindIsRefused) {
  // The sdl painter draws into the sdl window; without one it says so.
  TestEngineOptions o;
  o.backends.render = "sdl";
  TestEngine t(o);
  t.engine().RequestRender();
  t.Frame();
  EXPECT_EQ(t.log().CountContaining(LogLevel::Error, "paints into the sdl window backend only"), 1) << t.Dump();
}
