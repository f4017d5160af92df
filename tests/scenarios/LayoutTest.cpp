// Every screen of the real content, laid out at the phone, tablet and
// monitor sizes players have, in the touch and the keyboard form: what is
// shown lies inside the screen, controls do not overlap, the touch buttons
// keep clear of the HUD and of the edge and are thumb-sized, every label's
// text fits its rectangle as the real font draws it, and no text is too
// small to read. On every size: every control a thumb can hit is at least
// 48 px in its smaller side with 8 px between controls, hints are at least
// 16 px high, and text keeps its contrast over what lies under it (4.5:1 for
// small text, 3:1 for large), HUD text over the brightest the game draws.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "TestEngine.h"
#include "game/gameplay/GameSession.h"
#include "game/gameplay/MobileInputButton.h"
#include "game/gameplay/Player.h"
#include "game/gameplay/ScoreController.h"
#include "game/gameplay/Sticky.h"
#include "game/gameplay/GameConfig.h"
#include "game/screens/DeviceHint.h"
#include "game/screens/Menu.h"
#include "game/screens/MenuArt.h"
#include "game/gameplay/ScoresBoard.h"
#include "game/screens/VolumeSlider.h"
#include "platform/core/Engine.h"
#include "platform/core/Files.h"
#include "platform/core/Object.h"
#include "platform/core/SaveQueue.h"
#include "platform/render/Camera.h"
#include "platform/render/Screen.h"
#include "platform/render/ShapeRenderer.h"
#include "platform/render/TextMetrics.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/UIFacility.h"

using platform::Object;
using platform::Rect;
using platform::UIElementBox;
using testing_support::TestEngine;
using testing_support::TestEngineOptions;

namespace {

struct Size {
  int w, h;
};
const Size SIZES[] = {{390, 844},  {844, 390},   {360, 800},   {768, 1024}, {1024, 768},
                      {1280, 720}, {1920, 1080}, {2560, 1080}, {3840, 2160}};

// Readable text: 14 px on a 390 px wide phone, in proportion elsewhere.
constexpr float MIN_TEXT_PX_AT_390 = 14;
// Touch buttons: at least a seventh of the short side and 48 px, and this
// share of the short side away from the edge.
constexpr float MIN_BUTTON_SHARE = 1.0f / 7;
constexpr float MIN_BUTTON_PX = 48;
constexpr float EDGE_SHARE = 0.02f;
constexpr float SLACK_PX = 0.75f;  // rounding of pixel positions
// Targets a thumb can hit (CSS px: the window's pixels), and the gap between them.
constexpr float MIN_TARGET_PX = 48;
constexpr float MIN_TARGET_GAP_PX = 8;
constexpr float MIN_HINT_PX = 16;
// Contrast of text against what is under it: small text, and text at least
// LARGE_TEXT_PX high.
constexpr float MIN_CONTRAST = 4.5f;
constexpr float MIN_LARGE_CONTRAST = 3.0f;
constexpr float LARGE_TEXT_PX = 24;
// Held buttons keep out of the system's swipe margins at the screen's edges.
constexpr float MIN_HELD_EDGE_PX = 24;
// The ship's reach: its vertical range and half its size (world units), and
// how far inside the screen that must stay (px).
constexpr float SHIP_RANGE_Y = 4.0f;
constexpr float SHIP_HALF_SIZE = 0.6f;
constexpr float FIELD_EDGE_PX = 8;
// The brightest thing the game draws under the HUD (a ship outline, a TNT crate).
constexpr platform::Color BRIGHTEST_CONTENT{1, 1, 1, 1};

Object* Find(const std::string& path) {
  size_t slash = path.find('/');
  Object* o = platform::Engine::Current()->FindObject(path.substr(0, slash));
  while (o && slash != std::string::npos) {
    const size_t next = path.find('/', slash + 1);
    o = o->FindChild(path.substr(slash + 1, next == std::string::npos ? std::string::npos : next - slash - 1));
    slash = next;
  }
  return o;
}

bool Shown(const std::string& path) {
  Object* o = Find(path);
  return o && o->ActiveInTree();
}

bool Overlap(const Rect& a, const Rect& b) {
  const float s = SLACK_PX;
  return a.x + s < b.x + b.width && b.x + s < a.x + a.width && a.y + s < b.y + b.height && b.y + s < a.y + a.height;
}

bool IsAncestor(const Object* a, const Object* b) {
  for (const Object* o = b->Parent(); o; o = o->Parent()) {
    if (o == a) return true;
  }
  return false;
}

bool Below(const Object* o, const Object* root) { return o == root || IsAncestor(root, o); }

std::string PathOf(const Object* o) {
  std::string p = o->Name();
  for (const Object* q = o->Parent(); q; q = q->Parent()) p = q->Name() + "/" + p;
  return p;
}

std::string Describe(const Rect& r) {
  std::ostringstream s;
  s << "[" << r.x << ", " << r.y << " " << r.width << "x" << r.height << "]";
  return s.str();
}

bool Visible(const UIElementBox& e) {
  if (e.clippedAway) return false;
  const float imageAlpha = e.image ? e.image->DrawColor().a * e.groupAlpha : 0;
  const float labelAlpha = e.label && !e.label->Text().empty() ? e.label->DrawColor().a * e.groupAlpha : 0;
  return imageAlpha > 0.01f || labelAlpha > 0.01f;
}

Rect Intersect(const Rect& a, const Rect& b) {
  const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
  return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// Where a label's text shows: its measured width placed by the alignment,
// one line high, centred in the rectangle's height (and cut at the edges of
// its scroll view).
Rect TextBox(const UIElementBox& e) {
  const float width = platform::TextMetrics::Width(e.label->Text(), e.textPixels);
  const Rect& r = e.screen;
  const float x = e.label->alignment == platform::TextAlign::Left    ? r.x
                  : e.label->alignment == platform::TextAlign::Right ? r.x + r.width - width
                                                                     : r.x + (r.width - width) / 2;
  const Rect box{x, r.y + (r.height - e.textPixels) / 2, width, e.textPixels};
  return e.clipped ? Intersect(box, e.clip) : box;
}

// A control the player can reach now: not under a panel or overlay on top
// (the top-most element at its centre is itself or one of its children).
bool Interactive(const UIElementBox& e) {
  const Object* o = e.object;
  if (!o->Find<platform::Button>() && !o->Find<zarnock::MobileInputButton>() &&
      !o->Find<platform::ScrollView>() && !o->Find<zarnock::VolumeSlider>())
    return false;
  const Object* top = platform::UIFacility::Current()->HitTest({e.screen.x + e.screen.width / 2, e.screen.y + e.screen.height / 2});
  return top == o || (top && IsAncestor(o, top));
}

// A thumb's target: what takes a press (the whole of a scroll view is a
// surface to drag, not a target).
bool Target(const UIElementBox& e) {
  return Interactive(e) && !e.object->Find<platform::ScrollView>();
}

float Channel(float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }
float Luminance(platform::Color c) { return 0.2126f * Channel(c.r) + 0.7152f * Channel(c.g) + 0.0722f * Channel(c.b); }
platform::Color Over(platform::Color top, float alpha, platform::Color under) {
  return {top.r * alpha + under.r * (1 - alpha), top.g * alpha + under.g * (1 - alpha), top.b * alpha + under.b * (1 - alpha), 1};
}
float Contrast(platform::Color a, platform::Color b) {
  const float la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

// The colour under the middle of a label's text: every image drawn before it
// (its own element's image included) that covers that point, over the scene's background (or, under the HUD
// during play, over the brightest thing the game draws).
platform::Color BackgroundOf(const std::vector<UIElementBox>& all, size_t index, bool overPlay) {
  const platform::Camera* camera = platform::Camera::Primary();
  platform::Color under = overPlay ? BRIGHTEST_CONTENT : camera ? camera->backgroundColor : platform::Color{0, 0, 0, 1};
  const Rect text = TextBox(all[index]);
  const platform::Vec2 mid{text.x + text.width / 2, text.y + text.height / 2};
  for (size_t i = 0; i <= index; ++i) {
    const UIElementBox& e = all[i];
    if (!e.image || e.clippedAway || !e.screen.Contains(mid)) continue;
    const platform::Color c = e.image->DrawColor();
    under = Over(c, c.a * e.groupAlpha, under);
  }
  return under;
}

// Walks what is on screen now and reports every fault with its element.
void CheckLayout(const std::string& where) {
  SCOPED_TRACE(where);
  std::vector<UIElementBox> all;
  platform::UIFacility::Current()->LaidOut(all);
  std::vector<UIElementBox> shown;
  std::copy_if(all.begin(), all.end(), std::back_inserter(shown), Visible);
  ASSERT_FALSE(shown.empty());

  const float w = static_cast<float>(platform::Screen::Width()), h = static_cast<float>(platform::Screen::Height());
  const float shortSide = std::min(w, h);
  const float minText = MIN_TEXT_PX_AT_390 * shortSide / 390;
  const Rect screen{0, 0, w, h};
  Object* hud = Find("GameplayHUD/HUD");
  const bool playing = hud && hud->ActiveInTree();

  for (const UIElementBox& e : shown) {
    const std::string name = PathOf(e.object);
    const Rect& r = e.screen;
    EXPECT_TRUE(r.x >= -SLACK_PX && r.y >= -SLACK_PX && r.x + r.width <= w + SLACK_PX && r.y + r.height <= h + SLACK_PX)
        << name << " leaves the screen: " << Describe(r);
    if (e.label && !e.label->Text().empty() && e.label->DrawColor().a > 0.01f) {
      EXPECT_GE(e.textPixels, minText - 0.01f) << name << " text \"" << e.label->Text() << "\" too small";
      const float width = platform::TextMetrics::Width(e.label->Text(), e.textPixels);
      ASSERT_GE(width, 0) << "no font to measure with";
      EXPECT_LE(width, r.width + SLACK_PX) << name << " text \"" << e.label->Text() << "\" wider than its rect";
      EXPECT_LE(e.textPixels, r.height + SLACK_PX) << name << " text \"" << e.label->Text() << "\" taller than its rect";
    }
  }

  // Text does not run into other text or into a control it does not belong
  // to, on the top-most screen (what lies under a panel's backdrop is covered).
  size_t top = 0;
  for (size_t i = 0; i < shown.size(); ++i) {
    const UIElementBox& e = shown[i];
    if (e.image && e.image->catchesPointer && e.screen.width >= w - SLACK_PX && e.screen.height >= h - SLACK_PX) top = i;
  }
  for (size_t i = top; i < shown.size(); ++i) {
    const UIElementBox& a = shown[i];
    if (!a.label || a.label->Text().empty()) continue;
    const Rect text = TextBox(a);
    for (size_t j = top; j < shown.size(); ++j) {
      const UIElementBox& b = shown[j];
      if (i == j || IsAncestor(a.object, b.object) || IsAncestor(b.object, a.object)) continue;
      const bool otherText = b.label && !b.label->Text().empty() && j > i;
      if (otherText && Overlap(text, TextBox(b))) {
        ADD_FAILURE() << "text of " << PathOf(a.object) << " runs into the text of " << PathOf(b.object);
      }
      if (Interactive(b) && Overlap(text, b.screen)) {
        ADD_FAILURE() << "text of " << PathOf(a.object) << " " << Describe(text) << " runs into " << PathOf(b.object)
                      << " " << Describe(b.screen);
      }
    }
  }

  for (size_t i = 0; i < shown.size(); ++i) {
    const UIElementBox& a = shown[i];
    if (!Interactive(a)) continue;
    for (size_t j = i + 1; j < shown.size(); ++j) {
      const UIElementBox& b = shown[j];
      if (!Interactive(b) || IsAncestor(a.object, b.object) || IsAncestor(b.object, a.object)) continue;
      EXPECT_FALSE(Overlap(a.screen, b.screen)) << PathOf(a.object) << " " << Describe(a.screen) << " overlaps "
                                                << PathOf(b.object) << " " << Describe(b.screen);
    }
  }

  // Thumb-sized targets with room between them, hints big enough to read.
  for (size_t i = 0; i < shown.size(); ++i) {
    const UIElementBox& a = shown[i];
    if (!Target(a)) continue;
    EXPECT_GE(std::min(a.screen.width, a.screen.height), MIN_TARGET_PX - SLACK_PX)
        << PathOf(a.object) << " is too small a target: " << Describe(a.screen);
    for (size_t j = i + 1; j < shown.size(); ++j) {
      const UIElementBox& b = shown[j];
      if (!Target(b) || IsAncestor(a.object, b.object) || IsAncestor(b.object, a.object)) continue;
      const float dx = std::max(b.screen.x - (a.screen.x + a.screen.width), a.screen.x - (b.screen.x + b.screen.width));
      const float dy = std::max(b.screen.y - (a.screen.y + a.screen.height), a.screen.y - (b.screen.y + b.screen.height));
      EXPECT_GE(std::max(dx, dy), MIN_TARGET_GAP_PX - SLACK_PX)
          << PathOf(a.object) << " " << Describe(a.screen) << " is too close to " << PathOf(b.object) << " "
          << Describe(b.screen);
    }
  }
  for (size_t i = 0; i < all.size(); ++i) {
    const UIElementBox& e = all[i];
    if (!Visible(e) || !e.label || e.label->Text().empty()) continue;
    const std::string name = PathOf(e.object);
    const bool hint = e.object->Find<zarnock::DeviceHint>() || e.object->Name() == "Hint";
    if (hint) { EXPECT_GE(e.textPixels, MIN_HINT_PX - 0.01f) << name << " hint \"" << e.label->Text() << "\" too small"; }
    const bool overPlay = playing && Below(e.object, hud);
    const platform::Color under = BackgroundOf(all, i, overPlay);
    const platform::Color text = e.label->DrawColor();
    const float contrast = Contrast(Over(text, text.a * e.groupAlpha, under), under);
    EXPECT_GE(contrast, e.textPixels >= LARGE_TEXT_PX ? MIN_LARGE_CONTRAST : MIN_CONTRAST)
        << name << " text \"" << e.label->Text() << "\" at " << e.textPixels << " px has a contrast of " << contrast;
  }

  // The menu's decoration is whole on the screen and clear of the buttons and the text.
  std::vector<zarnock::MenuArt*> art;
  for (Object* root : platform::Engine::Current()->RootObjects())
    if (auto* a = root->Find<zarnock::MenuArt>(); a && root->ActiveInTree()) art.push_back(a);
  const platform::Camera* view = platform::Camera::Primary();
  for (const zarnock::MenuArt* a : art) {
    if (!view || top > 0) break;  // a panel covers the menu
    std::vector<platform::ShapeRenderer*> shapes;
    a->GetObject()->FindAllInSubtree<platform::ShapeRenderer>(shapes);
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (const platform::ShapeRenderer* r : shapes) {
      std::vector<platform::Vec2> local = r->points;
      if (r->shape == platform::ShapeKind::Circle)
        local = {{-r->radius, -r->radius}, {r->radius, r->radius}, {-r->radius, r->radius}, {r->radius, -r->radius}};
      if (r->shape == platform::ShapeKind::Box)
        local = {{-r->size.x / 2, -r->size.y / 2}, {r->size.x / 2, r->size.y / 2}, {-r->size.x / 2, r->size.y / 2},
                 {r->size.x / 2, -r->size.y / 2}};
      for (const platform::Vec2 p : local) {
        const platform::Vec2 px = view->WorldToScreen(r->GetObject()->TransformPoint({p.x, p.y, 0}).XY());
        x0 = std::min(x0, px.x), y0 = std::min(y0, px.y), x1 = std::max(x1, px.x), y1 = std::max(y1, px.y);
      }
    }
    const Rect box{x0, y0, x1 - x0, y1 - y0};
    const std::string name = a->GetObject()->Name();
    EXPECT_TRUE(box.x >= 0 && box.y >= 0 && box.x + box.width <= w && box.y + box.height <= h)
        << name << " " << Describe(box) << " is cut by the screen's edge";
    for (const UIElementBox& e : shown) {
      if (Interactive(e)) {
        EXPECT_FALSE(Overlap(box, e.screen)) << name << " " << Describe(box) << " lies under " << PathOf(e.object);
      }
      if (e.label && !e.label->Text().empty() && Overlap(box, TextBox(e)))
        ADD_FAILURE() << name << " " << Describe(box) << " lies under the text of " << PathOf(e.object);
    }
  }

  if (!playing) return;
  // The field the ship can reach is clear of the screen's edges, and nothing
  // of the HUD or the controls lies over it.
  const platform::Camera* camera = platform::Camera::Primary();
  if (camera && zarnock::Player::I() && !zarnock::Player::Destroyed()) {
    const float x = zarnock::Player::I()->GetObject()->Position().x;
    const platform::Vec2 a = camera->WorldToScreen({x - SHIP_HALF_SIZE, -SHIP_RANGE_Y - SHIP_HALF_SIZE});
    const platform::Vec2 b = camera->WorldToScreen({x + SHIP_HALF_SIZE, SHIP_RANGE_Y + SHIP_HALF_SIZE});
    const Rect reach{std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
    EXPECT_TRUE(reach.x >= FIELD_EDGE_PX && reach.y >= FIELD_EDGE_PX && reach.x + reach.width <= w - FIELD_EDGE_PX &&
                reach.y + reach.height <= h - FIELD_EDGE_PX)
        << "the ship's reach " << Describe(reach) << " runs to the screen's edge";
    Object* controls = Find("GameplayHUD/TouchControls");
    for (const UIElementBox& e : shown) {
      if (!Below(e.object, hud) && !(controls && Below(e.object, controls))) continue;
      EXPECT_FALSE(Overlap(reach, e.screen)) << PathOf(e.object) << " " << Describe(e.screen) << " lies over the ship's reach "
                                             << Describe(reach);
    }
  }
  int touchButtons = 0;
  for (const UIElementBox& b : shown) {
    const auto* button = b.object->Find<zarnock::MobileInputButton>();
    if (!button) continue;
    ++touchButtons;
    const std::string name = PathOf(b.object);
    const Rect& r = b.screen;
    EXPECT_GE(std::min(r.width, r.height), std::max(MIN_BUTTON_PX, shortSide * MIN_BUTTON_SHARE)) << name;
    const float edge = std::max(EDGE_SHARE * shortSide, MIN_HELD_EDGE_PX);
    EXPECT_TRUE(r.x >= edge && r.y >= edge && r.x + r.width <= w - edge && r.y + r.height <= h - edge)
        << name << " too close to the edge: " << Describe(r);
    // Thumb zones: the lower half, climb and dive at the left, spin at the right.
    EXPECT_LE(r.y + r.height, h / 2) << name << " out of the thumb zone";
    const bool climbOrDive = button->Direction().y != 0;
    EXPECT_EQ(r.x + r.width / 2 < w / 2, climbOrDive) << name << " on the wrong side";
    for (const UIElementBox& e : shown) {
      if (Below(e.object, hud)) {
        EXPECT_FALSE(Overlap(r, e.screen)) << name << " covers " << PathOf(e.object) << " " << Describe(e.screen);
      }
    }
  }
  if (zarnock::MobileInputButton::Active()) {
    EXPECT_EQ(touchButtons, 4);
  }
}

struct Screen {
  const char* name;
  const char* scene;
  // Brings the scene to the screen; returns false when it cannot.
  std::function<bool(TestEngine&)> show;
  bool brokenDataFolder = false;  // nothing can be saved: the card says so
};

void ShowEveryQuote(const std::string& where) {
  auto* menu = Find("Menu")->Find<zarnock::Menu>();
  for (int i = 0; i < 13; ++i) {
    menu->RefreshTrashTalk();
    CheckLayout(where + " quote " + std::to_string(i));
  }
}

bool ToGameOver(TestEngine& t) {
  t.Seconds(0.5);
  // A scored first game: the card shows everything a new best brings.
  for (int i = 0; i < 40; ++i) zarnock::ScoreController::AddPointsForShootingSomething(false);
  zarnock::Player::I()->Sticky()->onDestroyed.Fire();
  if (!t.RunUntil([] { return Shown("GameplayHUD/GameOver/Card/CreditsButton"); }, 240)) return false;
  t.Seconds(1.5);  // the card's entrance has finished
  // and the card has heard how its saves went (they are written off the
  // frame, and simulated frames can outrun the writer)
  platform::SaveQueue::Wait();
  t.Frame();
  return true;
}

bool Click(const std::string& path) {
  Object* o = Find(path);
  if (!o || !o->ActiveInTree()) return false;
  o->Find<platform::Button>()->Click();
  return true;
}

// The scores board full of long games.
bool ToScores(TestEngine& t) {
  for (int i = 0; i < zarnock::ScoresBoard::SIZE; ++i)
    zarnock::ScoresBoard::Report({99990 + i, 120 + i, 150 + i, 5940.0 + i, "2026-12-25"});
  zarnock::GameConfig::SetHighScore(99999);  // as those games' ends saved it
  t.Seconds(2);
  return Click("Menu/ScoresButton") && (t.Seconds(0.5), Shown("Menu/Scores/Panel/Card/BackButton"));
}

// The game-over card of a game well short of the stored best (ToGameOver's
// first game is a new best).
bool ToShortOfTheBest(TestEngine& t) {
  zarnock::GameConfig::SetHighScore(99999);
  if (!ToGameOver(t)) return false;
  auto* note = Find("GameplayHUD/GameOver/Card/BestNote");
  return note && note->Find<platform::Label>()->Text() == "99959 POINTS SHORT OF YOUR BEST";
}

bool ToPause(TestEngine& t) {
  t.Seconds(1);
  return Click("GameplayHUD/HUD/PauseButton") && (t.Seconds(0.5), Shown("GameplayHUD/PauseOverlay/Card/ResumeButton"));
}

// The settings' ONLINE card with its longest texts: a name of 16 wide
// letters, a long address, and the longest refusal.
bool ToOnlineCard(TestEngine& t) {
  t.Seconds(2);
  if (!Click("Menu/SettingsButton") || (t.Seconds(0.5), !Click("Menu/Settings/Panel/Online(Clone)/OnlineButton")))
    return false;
  t.Seconds(0.5);
  const std::string card = "Menu/Settings/Panel/Online(Clone)/Screen/Card";
  Object* name = Find(card + "/NameField");
  Object* server = Find(card + "/ServerRow/ServerField");
  Object* message = Find(card + "/Message");
  if (!name || !server || !message) return false;
  name->Find<platform::TextField>()->SetText("WWWWWWWWWWWWWWWW");
  server->Find<platform::TextField>()->SetText("https://scores.zarnock.example:65535");
  message->Find<platform::Label>()->SetText("only letters, digits, spaces and .,'-_!?:()&#+");
  t.Frame();
  return Shown(card + "/BackButton");
}

const Screen SCREENS[] = {
    {"menu", "Menu", [](TestEngine& t) { t.Seconds(2); return Shown("Menu/PlayButton"); }},
    {"scores", "Menu", ToScores},
    {"menu settings", "Menu",
     [](TestEngine& t) {
       t.Seconds(2);
       return Click("Menu/SettingsButton") && (t.Seconds(0.5), Shown("Menu/Settings/Panel/Card/BackButton"));
     }},
    {"menu settings, online", "Menu", ToOnlineCard},
    {"play", "Gameplay", [](TestEngine& t) { t.Seconds(1); return Shown("GameplayHUD/HUD/Score"); }},
    {"pause", "Gameplay", ToPause},
    {"pause settings", "Gameplay",
     [](TestEngine& t) {
       return ToPause(t) && Click("GameplayHUD/PauseOverlay/Card/SettingsButton") &&
              (t.Seconds(0.5), Shown("GameplayHUD/Settings/Panel/Card/BackButton"));
     }},
    {"game over", "Gameplay", ToGameOver},
    {"game over, best not saved", "Gameplay", ToGameOver, true},
    {"game over, short of the best", "Gameplay", ToShortOfTheBest},
    {"credits", "Gameplay",
     [](TestEngine& t) {
       if (!ToGameOver(t)) return false;
       Find("GameplayHUD/GameOver/Card/CreditsButton")->Find<platform::Button>()->Click();
       t.Seconds(1.5);
       return Shown("GameplayHUD/Credits/Card/BackButton");
     }},
};

TEST(Layout, EveryScreenFitsEverySize) {
  for (const Screen& s : SCREENS) {
    for (const Size& size : SIZES) {
      for (bool touch : {true, false}) {
        const std::string where = std::string(s.name) + " at " + std::to_string(size.w) + "x" + std::to_string(size.h) +
                                  (touch ? " touch" : " keyboard");
        testing_support::TempDir dir;
        TestEngineOptions o;
        if (s.brokenDataFolder) {
          // A data folder path that is a file.
          o.dataDir = dir.File("data");
          ASSERT_TRUE(platform::Files::WriteAtomic(o.dataDir, "not a folder"));
        }
        o.firstScene = s.scene;
        o.width = size.w;
        o.height = size.h;
        o.touch = touch;
        TestEngine t(o);
        ASSERT_TRUE(s.show(t)) << where;
        if (std::string(s.name) == "menu") {
          ShowEveryQuote(where);
        } else {
          CheckLayout(where);
        }
        if (s.brokenDataFolder) {
          EXPECT_FALSE(platform::Engine::Current()->FindObject("SaveNotice")->Find<platform::Label>()->Text().empty());
        } else {
          EXPECT_EQ(t.Problems(), 0) << where << "\n" << t.Dump();
        }
      }
    }
  }
}

}  // namespace
