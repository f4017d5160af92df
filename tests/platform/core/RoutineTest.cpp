// Where each wait resumes in the frame, and when routines stop.

#include "platform/core/Routine.h"

#include <gtest/gtest.h>

#include "TestEngine.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/core/Time.h"
#include "platform/core/TypeRegistry.h"

using namespace platform;
using testing_support::TestEngine;

namespace {

std::vector<std::string> g_trace;

// Journals its frame phases so resumption points can be placed among them.
class Host : public Component {
 public:
  static void Describe(TypeBuilder<Host>&) {}
  Routine Waits(RoutineWait wait, std::string name, int times = 1) {
    for (int i = 0; i < times; ++i) {
      co_await wait;
      g_trace.push_back(name + "@" + std::to_string(Time::FrameCount()));
    }
  }
  Routine DestroysItsHostThenWaits() {
    Object::Destroy(GetObject());
    co_await NextFrame{};  // step 6 comes before the destruction point
    g_trace.push_back("resumed-before-destruction");
    co_await NextFrame{};
    g_trace.push_back("resumed-after-destruction");
  }
  Routine StartsOnAnother(Host* other) {
    other->StartRoutine(other->Waits(NextFrame{}, "other", 2));
    co_await NextFrame{};
    g_trace.push_back("starter");
    co_await NextFrame{};
    g_trace.push_back("starter-again");
  }
  Routine Throws() {
    co_await NextFrame{};
    throw std::runtime_error("boom");
  }

 protected:
  void OnFrameUpdate() override { g_trace.push_back("update@" + std::to_string(Time::FrameCount())); }
  void OnAfterUpdate() override { g_trace.push_back("after@" + std::to_string(Time::FrameCount())); }
};
ZK_COMPONENT(Host, "Host");

class RenderProbe : public Facility {
 public:
  void Render() override { g_trace.push_back("render@" + std::to_string(Time::FrameCount())); }
};

struct Routines : ::testing::Test {
  void SetUp() override { g_trace.clear(); }
};

std::vector<std::string> Only(const std::string& prefix) {
  std::vector<std::string> out;
  for (auto& s : g_trace) if (s.rfind(prefix, 0) == 0) out.push_back(s);
  return out;
}

}  // namespace

TEST_F(Routines, EachWaitResumesAtItsPointInTheFrame) {
  TestEngine t;
  t.engine().AddFacility(std::make_unique<RenderProbe>());
  t.engine().SetRenderEveryFrame(true);
  Object* o = Object::Create("host");
  Host* h = o->Add<Host>();
  t.Frame();  // frame 1
  g_trace.clear();
  h->StartRoutine(h->Waits(NextFrame{}, "next"));
  h->StartRoutine(h->Waits(EndOfFrame{}, "eof"));
  h->StartRoutine(h->Waits(WaitSeconds(0), "zero"));
  t.Frame();  // frame 2
  // The routines were started between frames: next frame and a zero wait
  // resume after the frame updates; end of frame after rendering.
  EXPECT_EQ(g_trace, (std::vector<std::string>{"update@2", "next@2", "zero@2", "after@2", "render@2", "eof@2"}));

  g_trace.clear();
  h->StartRoutine(h->Waits(NextFrame{}, "n", 2));
  t.Frames(2);
  EXPECT_EQ(Only("n@"), (std::vector<std::string>{"n@3", "n@4"}));
}

TEST_F(Routines, GameSecondsStopAtTimeScaleZeroRealSecondsDoNot) {
  TestEngine t;
  Host* h = Object::Create("host")->Add<Host>();
  h->StartRoutine(h->Waits(WaitSeconds(1), "game"));
  h->StartRoutine(h->Waits(WaitRealSeconds(1), "real"));
  Time::SetTimeScale(0);
  t.Frames(120);
  EXPECT_EQ(Only("game"), std::vector<std::string>{});
  ASSERT_EQ(Only("real").size(), 1u);
  EXPECT_EQ(Only("real")[0], "real@60");  // the first frame at which one real second has passed
  Time::SetTimeScale(1);
  t.Frames(59);
  EXPECT_TRUE(Only("game").empty());
  t.Frame();
  EXPECT_EQ(Only("game").size(), 1u);
}

TEST_F(Routines, DeactivatingOrDestroyingTheHostStopsItDisablingTheComponentDoesNot) {
  TestEngine t;
  Object* o = Object::Create("host");
  Host* h = o->Add<Host>();
  h->StartRoutine(h->Waits(NextFrame{}, "a", 100));
  t.Frames(2);
  h->SetEnabled(false);
  t.Frames(2);
  EXPECT_EQ(Only("a@").size(), 4u);  // still running while only the component is disabled
  h->SetEnabled(true);
  o->SetActive(false);
  o->SetActive(true);  // reactivation does not revive it
  t.Frames(3);
  EXPECT_EQ(Only("a@").size(), 4u);

  h->StartRoutine(h->Waits(NextFrame{}, "b", 100));
  t.Frame();
  Object::Destroy(o);
  t.Frames(3);
  EXPECT_EQ(Only("b@").size(), 1u);
}

TEST_F(Routines, StartingOnAnInactiveObjectLogsAndAnErrorEndsOnlyThatRoutine) {
  TestEngine t;
  Object* o = Object::Create("host");
  Host* h = o->Add<Host>();
  o->SetActive(false);
  EXPECT_FALSE(h->StartRoutine(h->Waits(NextFrame{}, "never")));
  EXPECT_EQ(t.log().CountContaining(LogLevel::Error, "inactive"), 1);
  o->SetActive(true);
  h->StartRoutine(h->Throws());
  h->StartRoutine(h->Waits(NextFrame{}, "other", 3));
  t.Frames(3);
  EXPECT_EQ(t.log().CountContaining(LogLevel::Error, "boom"), 1);
  EXPECT_EQ(Only("other").size(), 3u);
}

TEST_F(Routines, ARoutineMayDestroyItsHostOrStartRoutinesOnOthers) {
  TestEngine t;
  Object* a = Object::Create("a");
  Object* b = Object::Create("b");
  Host* ha = a->Add<Host>();
  Host* hb = b->Add<Host>();
  ha->StartRoutine(ha->StartsOnAnother(hb));
  ha->StartRoutine(ha->DestroysItsHostThenWaits());
  t.Frames(3);
  // The routine started on b outlives a; nothing of a resumes after its destruction.
  EXPECT_EQ(Only("other"), (std::vector<std::string>{"other@1", "other@2"}));
  EXPECT_EQ(Only("starter"), std::vector<std::string>{"starter"});
  EXPECT_EQ(Only("resumed"), std::vector<std::string>{"resumed-before-destruction"});

  // End-of-frame waits in a loop resume once per frame.
  g_trace.clear();
  hb->StartRoutine(hb->Waits(EndOfFrame{}, "eof", 3));
  t.Frames(4);
  EXPECT_EQ(Only("eof"), (std::vector<std::string>{"eof@4", "eof@5", "eof@6"}));
}
