/*
 * Drives the Menu component in the Menu scene through its handlers and reads the result from the
 * two quote labels, the animation graph's state and the engine's quit flag. Each test starts its
 * own engine and runs a frame before looking the menu up. The quotes come from a fixed table
 * walked in a shuffled order, and that order depends on the engine's seed.
 */
#include "game/screens/Menu.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "TestEngine.h"
#include "platform/anim/GraphPlayer.h"
#include "platform/core/Object.h"
#include "platform/core/SceneLoader.h"
#include "platform/ui/Label.h"
#include "vantrel/InvalidOperationError.h"

using testing_support::TestEngine;
using testing_support::TestEngineOptions;
using zarnock::Menu;

namespace {

struct MenuScene {
  platform::Object* object;
  Menu* menu;
  platform::Label* line1;
  platform::Label* line2;
};

// The two labels are found by object name, with two names accepted for each. A label that is not
// found leaves its pointer null, and the tests use the pointers unchecked.
MenuScene FindMenu() {
  platform::Object* o = platform::Engine::Current()->FindObject("Menu");
  MenuScene s{o, o->Find<Menu>(), nullptr, nullptr};
  std::vector<platform::Label*> labels;
  o->FindAllInSubtree<platform::Label>(labels);
  for (platform::Label* l : labels) {
    if (l->GetObject()->Name() == "Quote" || l->GetObject()->Name() == "Line1") s.line1 = l;
    if (l->GetObject()->Name() == "Attribution" || l->GetObject()->Name() == "Line2") s.line2 = l;
  }
  return s;
}

std::string Quoted(std::string_view quote) {
  std::string s(1, '"');
  s.append(quote);
  s.push_back('"');
  return s;
}

TEST(Menu, ShowsEveryQuoteOncePerThirteenRefreshesStartingAtPositionOne) {
  TestEngine t({.content = "screens", .firstScene = "Menu"});
  t.Frame();
  MenuScene s = FindMenu();
  const std::vector<int> order = s.menu->TrashTalkOrder();
  ASSERT_EQ(order.size(), Menu::TRASH_TALK_COUNT);
  EXPECT_EQ(s.line1->Text(), "placeholder");  // untouched until the first refresh

  std::set<std::string> seen;
  for (size_t i = 1; i <= Menu::TRASH_TALK_COUNT; ++i) {
    s.menu->RefreshTrashTalk();
    // Refresh i shows position i modulo 13, so the first refresh shows order[1] and the thirteenth
    // wraps round to order[0]. All rows are still seen once.
    const Menu::TrashTalk& row = Menu::TRASH_TALKS[static_cast<size_t>(order[i % Menu::TRASH_TALK_COUNT])];
    EXPECT_EQ(s.line1->Text(), Quoted(row.quote));
    EXPECT_EQ(s.line2->Text(), "    " + std::string(row.attribution));
    seen.insert(s.line1->Text());
  }
  EXPECT_EQ(seen.size(), Menu::TRASH_TALK_COUNT);
  s.menu->RefreshTrashTalk();  // the fourteenth repeats the first
  EXPECT_EQ(s.line1->Text(), Quoted(Menu::TRASH_TALKS[static_cast<size_t>(order[1])].quote));

  // Fourteen refreshes have been made, so the next would show order[2]. Getting order[1] again
  // proves that re-enabling puts the position back to its start while keeping the shuffled order.
  s.menu->SetEnabled(false);
  s.menu->SetEnabled(true);
  s.menu->RefreshTrashTalk();
  EXPECT_EQ(s.line1->Text(), Quoted(Menu::TRASH_TALKS[static_cast<size_t>(order[1])].quote));
  EXPECT_EQ(s.menu->TrashTalkOrder(), order);  // not shuffled again
}

TEST(Menu, OrderIsAPermutationThatDependsOnTheSeed) {
  std::vector<int> first;
  bool differs = false;
  for (uint64_t seed = 1; seed <= 4; ++seed) {
    TestEngine t({.content = "screens", .firstScene = "Menu", .seed = seed});
    t.Frame();
    std::vector<int> order = FindMenu().menu->TrashTalkOrder();
    std::vector<int> sorted = order;
    // Sorted, a permutation of the rows must read 0, 1, 2 and so on, which rules out both gaps and
    // repeats.
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < static_cast<int>(Menu::TRASH_TALK_COUNT); ++i) EXPECT_EQ(sorted[static_cast<size_t>(i)], i);
    if (first.empty()) first = order;
    // One seed that differs from the first is enough, since two seeds may happen to give the same
    // order.
    differs = differs || order != first;
  }
  EXPECT_TRUE(differs);
}

TEST(Menu, KeepsTheApostrophesOfRowFour) {
  TestEngine t({.content = "screens", .firstScene = "Menu"});
  t.Frame();
  MenuScene s = FindMenu();
  // The row's position depends on the shuffle, so refresh until its attribution turns up. The
  // bound of one full round makes a missing row fail the check below instead of looping forever.
  for (size_t i = 0; i < Menu::TRASH_TALK_COUNT && s.line2->Text() != "    -Daily Telegraph"; ++i)
    s.menu->RefreshTrashTalk();
  EXPECT_EQ(s.line1->Text(), "\"This thing's just a hunk-o'junk!\"");
}

TEST(Menu, PlayOnlyFiresTheTriggerAndActuallyPlayLoadsTheGame) {
  TestEngine t({.content = "screens", .firstScene = "Menu"});
  t.Frame();
  MenuScene s = FindMenu();
  s.menu->HandlePlayPressed();
  s.menu->HandleScoresPressed();
  t.Frame();
  EXPECT_TRUE(s.object->Find<platform::GraphPlayer>()->IsInState(0, "Playing"));
  EXPECT_EQ(platform::SceneLoader::ActiveSceneName(), "Menu");
  s.menu->ActuallyExit();
  EXPECT_TRUE(t.engine().QuitRequested());
}

TEST(Menu, ExitWithoutItsSoundFailsBeforeTheTrigger) {
  TestEngine t({.content = "screens", .firstScene = "Menu"});
  t.Frame();
  MenuScene s = FindMenu();
  // The exception has to leave the handler before the graph is triggered: three frames later the
  // graph is still in Idle and no quit has been requested.
  EXPECT_THROW(s.menu->HandleExitPressed(), vantrel::InvalidOperationError);
  t.Frames(3);
  EXPECT_TRUE(s.object->Find<platform::GraphPlayer>()->IsInState(0, "Idle"));
  EXPECT_FALSE(t.engine().QuitRequested());
}

}  // namespace
