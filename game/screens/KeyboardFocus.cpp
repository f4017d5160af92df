/*
 * Lets the buttons under its object be reached and pressed from the keyboard, with a ring drawn
 * round the focused one. Each frame OnFrameUpdate reads the keys, has Gather list the buttons that
 * can be pressed now, and then presses the focused one or moves the focus with Step (Tab) or Move
 * (arrows). The focused button and whether the ring shows are kept apart, so a hidden ring can
 * return to its old place. Draw runs through the draw registry and uses the state left by the last
 * update.
 */
#include "game/screens/KeyboardFocus.h"

#include <algorithm>
#include <cmath>

#include "game/screens/ButtonSounds.h"
#include "game/screens/KeyboardShortcut.h"
#include "game/screens/VolumeSlider.h"
#include "platform/core/Input.h"
#include "platform/core/Object.h"
#include "platform/ui/Button.h"
#include "platform/ui/UIRoot.h"
#include "platform/ui/Image.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/UIFacility.h"
#include "platform/ui/UIRect.h"

namespace zarnock {

ZK_COMPONENT(KeyboardFocus, "KeyboardFocus");

using platform::Input;
using platform::Key;
using platform::Vec2;

namespace {

// The instance that last showed its ring, shared so that Showing can answer without an instance;
// it does not own it.
KeyboardFocus* g_showing = nullptr;

// Screen pixels, origin bottom-left.
platform::Rect ScreenRect(const platform::Component& c) {
  const platform::UIRect* r = c.GetObject()->Find<platform::UIRect>();
  if (!r) return {};
  platform::Vec3 k[4];
  r->GetWorldCorners(k);
  // Corners 0 and 2 are opposite ones; taking the minimum and the absolute difference keeps the
  // size positive even if the element is mirrored.
  const float x0 = std::min(k[0].x, k[2].x), y0 = std::min(k[0].y, k[2].y);
  return {x0, y0, std::fabs(k[2].x - k[0].x), std::fabs(k[2].y - k[0].y)};
}

Vec2 Centre(const platform::Rect& r) { return {r.x + r.width / 2, r.y + r.height / 2}; }

}  // namespace

void KeyboardFocus::Describe(platform::TypeBuilder<KeyboardFocus>& t) {
  t.Field("ringColor", &KeyboardFocus::ringColor);
  t.Field("ringWidth", &KeyboardFocus::ringWidth);
  t.Field("ringGap", &KeyboardFocus::ringGap);
}

bool KeyboardFocus::Showing() { return g_showing && g_showing->Focused(); }

platform::Button* KeyboardFocus::Focused() const {
  platform::Button* b = _focused.Get();
  // A button that has been destroyed or deactivated counts as no focus, so neither Draw nor a key
  // press can act on it.
  return _shown && b && b->IsActive() ? b : nullptr;
}

void KeyboardFocus::OnEnabled() { platform::DrawRegistry::Add(this); }

void KeyboardFocus::OnDisabled() {
  platform::DrawRegistry::Remove(this);
  _shown = false;
  _focused = nullptr;
  // Cleared only if it is this instance, as another one may have shown its ring since; left set,
  // Showing would read through a component that may be gone.
  if (g_showing == this) g_showing = nullptr;
}

void KeyboardFocus::Gather(std::vector<platform::Button*>& out) const {
  out.clear();
  platform::UIFacility* ui = platform::UIFacility::Current();
  if (!ui) return;
  GetObject()->FindAllInSubtree<platform::Button>(out);
  // Buttons covered by another screen are dropped as well, so the focus stays on what the player
  // can actually click.
  std::erase_if(out, [ui](platform::Button* b) {
    return !b->IsActive() || !b->pressable || !ui->Uncovered(b->GetObject());
  });
  // Reading order: rows from the top (buttons whose centres are within half
  // the shorter one's height share a row), left to right in a row.
  std::sort(out.begin(), out.end(), [](platform::Button* a, platform::Button* b) {
    const platform::Rect ra = ScreenRect(*a), rb = ScreenRect(*b);
    const Vec2 ca = Centre(ra), cb = Centre(rb);
    if (std::fabs(ca.y - cb.y) > std::min(ra.height, rb.height) / 2) return ca.y > cb.y;
    return ca.x < cb.x;
  });
}

bool KeyboardFocus::ArrowsFree(const std::vector<platform::Button*>& reachable) const {
  if (reachable.size() < 2) return false;  // in play the arrows steer
  // Not null here: a list of two or more buttons means Gather has just found the facility.
  platform::UIFacility* ui = platform::UIFacility::Current();
  std::vector<platform::ScrollView*> scrolls;
  GetObject()->FindAllInSubtree<platform::ScrollView>(scrolls);
  // One visible scroll view or volume slider is enough to keep the arrows from moving the ring;
  // Tab still does.
  for (const platform::ScrollView* s : scrolls)
    if (s->IsActive() && ui->Uncovered(s->GetObject())) return false;
  std::vector<VolumeSlider*> sliders;
  GetObject()->FindAllInSubtree<VolumeSlider>(sliders);
  for (const VolumeSlider* s : sliders)
    if (s->IsActive() && ui->Uncovered(s->GetObject())) return false;
  return true;
}

// Where a ring starts on a screen: its default button (the one Enter
// presses), else its first.
platform::Button* KeyboardFocus::First(const std::vector<platform::Button*>& reachable) {
  for (platform::Button* b : reachable) {
    const KeyboardShortcut* k = b->GetObject()->Find<KeyboardShortcut>();
    if (k && k->Has(Key::Enter)) return b;
  }
  return reachable.front();
}

void KeyboardFocus::Step(const std::vector<platform::Button*>& reachable, int by) {
  const auto at = std::find(reachable.begin(), reachable.end(), _focused.Get());
  const int n = static_cast<int>(reachable.size());
  // With no usable focus, stepping forward starts at the default button, while stepping back
  // starts at the last one.
  if (at == reachable.end() && by > 0) {
    _focused = First(reachable);
    return;
  }
  int index = at == reachable.end() ? n - 1 : static_cast<int>(at - reachable.begin()) + by;
  if (at != reachable.end() && !_shown) index -= by;  // the first press shows the ring where it is
  // Wraps both ways, the added n making up for the negative remainder: with 4 buttons, index 4
  // becomes 0 and -1 becomes 3.
  _focused = reachable[static_cast<size_t>((index % n + n) % n)];
}

void KeyboardFocus::Move(const std::vector<platform::Button*>& reachable, Vec2 direction) {
  platform::Button* current = _focused.Get();
  if (std::find(reachable.begin(), reachable.end(), current) == reachable.end()) {
    _focused = First(reachable);
    return;
  }
  const Vec2 from = Centre(ScreenRect(*current));
  platform::Button* best = nullptr;
  float bestScore = 0;
  for (platform::Button* b : reachable) {
    if (b == current) continue;
    const Vec2 d = Centre(ScreenRect(*b)) - from;
    const float along = d.x * direction.x + d.y * direction.y;
    // Skips buttons behind, or level with the current one to within a pixel, so a press to the
    // right never moves the focus left.
    if (along <= 1) continue;
    const float across = std::fabs(d.x * direction.y - d.y * direction.x);
    // Sideways distance counts double, which favours buttons straight ahead. Pressing Right, a
    // button 100 to the right scores 100, while one 50 to the right and 40 up scores 50 + 80 = 130
    // and loses.
    const float score = along + 2 * across;
    if (!best || score < bestScore) {
      best = b;
      bestScore = score;
    }
  }
  // With nothing in that direction the focus stays put; unlike Tab, the arrows do not wrap.
  if (best) _focused = best;
}

void KeyboardFocus::OnFrameUpdate() {
  if (Input::TextEntry()) return;  // the keys are a text field's; the ring stays on it
  for (const platform::Pointer& p : Input::Pointers()) {
    // A click or touch hides the ring but keeps the focused button, so the next Tab shows it there
    // again.
    if (p.pressedThisFrame) _shown = false;
  }
  const bool tab = Input::KeyPressed(Key::Tab);
  const Key arrows[] = {Key::Up, Key::Down, Key::Left, Key::Right};
  const Vec2 directions[] = {{0, 1}, {0, -1}, {-1, 0}, {1, 0}};
  int arrow = -1;
  for (int i = 0; i < 4; ++i)
    if (Input::KeyPressed(arrows[i])) arrow = i;
  const bool press = Input::KeyPressed(Key::Enter) || Input::KeyPressed(Key::Space);
  platform::Button* focused = _focused.Get();
  const bool lost = _shown && (!focused || !focused->IsActive() || !focused->pressable);
  if (!tab && arrow < 0 && !press && !lost && !_shown) return;

  // The hit tests behind Gather cost a layout walk each: only on a key, or
  // while a ring shows (to follow its button).
  Gather(_scratch);
  // Happens for instance when all buttons are covered; it also guards First and Step, which need a
  // list that is not empty.
  if (_scratch.empty()) {
    _shown = false;
    return;
  }
  const bool reachable = std::find(_scratch.begin(), _scratch.end(), focused) != _scratch.end();
  if (_shown && !reachable) _focused = First(_scratch);  // a screen opened over it, or it went
  // Enter and Space act here only while the ring shows, and Tab or an arrow in the same frame
  // takes precedence.
  if (press && _shown && !tab && arrow < 0) {
    if (platform::Button* b = Focused()) {
      // The sound comes before the click, whose handler may close the screen or load another.
      if (ButtonSounds* sounds = b->GetObject()->Find<ButtonSounds>()) sounds->PlayClick();
      b->Click();
    }
    return;
  }
  if (tab) {
    Step(_scratch, Input::KeyHeld(Key::Shift) ? -1 : 1);
  } else if (arrow >= 0) {
    // Only a shown ring moves: arrows still held from steering when the
    // game ends must not move Enter off PLAY AGAIN.
    if (!_shown || !ArrowsFree(_scratch)) return;
    Move(_scratch, directions[arrow]);
  } else {
    return;
  }
  _shown = true;
  g_showing = this;
}

void KeyboardFocus::Draw(platform::DrawList& list) {
  platform::Button* b = Focused();
  if (!b) return;
  const platform::UIRect* rect = b->GetObject()->Find<platform::UIRect>();
  const platform::UIRoot* canvas = rect ? rect->GetUIRoot() : nullptr;
  if (!canvas) return;
  // ringGap and ringWidth are in canvas units, while the button's rectangle is in screen pixels.
  const float scale = canvas->ScaleFactor();
  const platform::Rect r = ScreenRect(*b);
  const float gap = ringGap * scale, width = ringWidth * scale;
  const platform::Image* image = b->GetObject()->Find<platform::Image>();
  // The ring follows the image's rounded corners, limited to half the shorter side plus the gap.
  // At scale 1, a 200 by 60 button with corner radius 40 and gap 4 gets 34, not 44.
  const float radius =
      std::min((image ? image->cornerRadius * scale : 0) + gap, std::min(r.width, r.height) / 2 + gap);
  // The outline lies the gap plus half the line width outside the button, so gap 4 and width 2
  // move each side out by 5 and add 10 to both dimensions.
  list.RoundedRectOutline({r.x - gap - width / 2, r.y - gap - width / 2, r.width + 2 * gap + width, r.height + 2 * gap + width},
                          radius + width / 2, ringColor, width, canvas->sortOrder, platform::DrawSpace::Screen);
}

}  // namespace zarnock
