/*
 * A simulated pointer moves onto the menu's play button, then presses and releases it, and after
 * each step the sound objects are looked up by name to see which of them is playing.
 */
#include "game/screens/ButtonSounds.h"

#include <gtest/gtest.h>

#include "TestEngine.h"
#include "platform/anim/GraphPlayer.h"
#include "platform/audio/SoundPlayer.h"
#include "platform/core/Object.h"

using testing_support::TestEngine;

namespace {

// A sound object that does not exist counts as not playing.
bool Playing(const char* soundObject) {
  platform::Object* o = platform::Engine::Current()->FindObject(soundObject);
  return o && o->Find<platform::SoundPlayer>()->IsPlaying();
}

TEST(ButtonSounds, HoverThenClickPlayTheirSounds) {
  TestEngine t({.firstScene = "Menu"});
  t.Seconds(1);
  EXPECT_FALSE(Playing("ui-hover"));
  // The play button sits 150 canvas units below the centre: 100 pixels at 720 high.
  const platform::Vec2 playButton{640, 260};
  // The height is 720 / 2 - 100 = 260, counted from the bottom. Each pointer event gets its own
  // frame before the next.
  t.Pointer(-1, platform::PointerPhase::Move, playButton);
  t.Frame();
  EXPECT_TRUE(Playing("ui-hover"));
  EXPECT_FALSE(Playing("ui-click"));
  t.Pointer(-1, platform::PointerPhase::Down, playButton);
  t.Frame();
  t.Pointer(-1, platform::PointerPhase::Up, playButton);
  t.Frame();
  EXPECT_TRUE(Playing("ui-click"));
  EXPECT_TRUE(t.engine().FindObject("Menu")->Find<platform::GraphPlayer>() != nullptr);
  EXPECT_EQ(t.Problems(), 0) << t.Dump();
}

}  // namespace
