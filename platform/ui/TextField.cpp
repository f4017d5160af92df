/*
 * Runs a one-line text edit from Edit() to Commit() or Cancel(), with the draft in `_typed` and
 * the accepted text in `_text`. One field at a time holds the keyboard, through the shared
 * `g_active`; Stop() gives it back on every way out. OnFrameUpdate feeds the draft from the keys
 * or, in the browser, from an answer that the page leaves in `g_answer`. Whatever enters the text
 * passes through Printable and Cut, so it stays whole UTF-8 within `maxLength`. Show() then
 * redraws the label from the current state.
 */
#include "platform/ui/TextField.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/core/Input.h"
#include "platform/core/Object.h"
#include "platform/core/Time.h"
#include "platform/render/TextMetrics.h"
#include "platform/ui/UIRoot.h"
#include "platform/ui/Label.h"
#include "platform/ui/UIRect.h"

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#endif

namespace platform {

ZK_COMPONENT(TextField, "TextField");

namespace {

// Set by Edit() and cleared by Stop(); not owned.
TextField* g_active = nullptr;

// True for the bytes 10xxxxxx, which follow the lead byte of a UTF-8 character. Counting or
// cutting at the other bytes keeps characters whole.
bool Continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Drops what is not text a line can hold: control characters (a newline, a
// tab) and broken UTF-8 sequences.
std::string Printable(const std::string& in) {
  std::string out;
  for (size_t i = 0; i < in.size();) {
    const auto c = static_cast<unsigned char>(in[i]);
    // The lead byte gives the sequence length: 0xC3 shifted right by 5 is 0x6, so two bytes. A
    // stray continuation byte gets 0 and is dropped.
    const size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    bool ok = n > 0 && i + n <= in.size();
    for (size_t k = 1; ok && k < n; ++k) ok = Continuation(static_cast<unsigned char>(in[i + k]));
    if (!ok) {
      // Skips one byte, not n, so good text after a broken sequence survives: in E2 82 41 the
      // first two bytes go and the 41 ('A') stays.
      ++i;
      continue;
    }
    if (n > 1 || (c >= 0x20 && c != 0x7F)) out.append(in, i, n);
    i += n;
  }
  return out;
}

// The first `chars` code points of `text`.
std::string Cut(const std::string& text, size_t chars) {
  // Stops at the lead byte of the first character too many. For "éab" (C3 A9 61 62) and 2 chars, i
  // ends at 3, which keeps "éa".
  size_t i = 0;
  for (size_t n = 0; i < text.size(); ++i) {
    if (Continuation(static_cast<unsigned char>(text[i]))) continue;
    if (n++ == chars) break;
  }
  return text.substr(0, i);
}

#if defined(__EMSCRIPTEN__)
// The page's text box over the game: a real <input>, so a phone brings up
// its keyboard (and its input methods work). Its keys stay its own (they do
// not reach the game's key handlers); Enter or leaving it commits, Escape
// cancels. The answer comes back through zarnock_text_field_answer.
EM_JS(void, PageTextOpen, (int id, const char* text, int maxLength, const char* hint), {
  const old = document.getElementById('zarnock-text');
  if (old) old.remove();
  const box = document.createElement('div');
  box.id = 'zarnock-text';
  box.style.cssText = 'position:fixed;inset:0;z-index:20;display:flex;align-items:center;justify-content:center;' +
                      'background:rgba(4,7,26,0.72)';
  const input = document.createElement('input');
  input.type = 'text';
  input.value = UTF8ToString(text);
  input.maxLength = maxLength;
  input.autocomplete = 'off';
  input.spellcheck = false;
  input.enterKeyHint = 'done';
  input.setAttribute('aria-label', UTF8ToString(hint));
  input.style.cssText = 'font:24px sans-serif;padding:12px 16px;width:min(80vw,24em);min-height:48px;box-sizing:border-box;' +
                        'color:#f2f5ff;background:#111a35;border:3px solid #5ce1ff;border-radius:12px;outline:none';
  let done = false;
  const finish = (ok) => {
    if (done) return;
    done = true;
    box.remove();
    Module.ccall('zarnock_text_field_answer', null, ['number', 'number', 'string'], [id, ok ? 1 : 0, input.value]);
  };
  const own = (e) => e.stopPropagation();
  input.addEventListener('keydown', (e) => {
    e.stopPropagation();
    if (e.key === 'Enter') { e.preventDefault(); finish(true); }
    if (e.key === 'Escape') { e.preventDefault(); finish(false); }
  });
  input.addEventListener('keyup', own);
  input.addEventListener('keypress', own);
  input.addEventListener('blur', () => finish(true));
  box.addEventListener('pointerdown', (e) => { if (e.target === box) { e.preventDefault(); finish(true); } });
  box.appendChild(input);
  document.body.appendChild(box);
  input.focus();
  input.select();
});

EM_JS(void, PageTextClose, (), {
  const old = document.getElementById('zarnock-text');
  if (old) old.remove();
});

// Holds the page's answer until OnFrameUpdate picks it up, so hooks run in the frame update and
// not inside the browser's event.
struct PageAnswer {
  int id = 0;
  bool ready = false, ok = false;
  std::string text;
};
PageAnswer g_answer;
// Number of the current page edit. It goes up when a box opens and again when the edit stops, so
// an older answer no longer matches.
int g_asked = 0;
#endif

}  // namespace

#if defined(__EMSCRIPTEN__)
extern "C" EMSCRIPTEN_KEEPALIVE void zarnock_text_field_answer(int id, int ok, const char* text) {
  if (id != g_asked) return;
  // The text is copied because ccall's string argument lives only for the duration of the call.
  g_answer = {id, true, ok != 0, text ? text : ""};
}
#endif

void TextField::Describe(TypeBuilder<TextField>& t) {
  t.Field("label", &TextField::label);
  t.Field("message", &TextField::message);
  t.Field("maxLength", &TextField::maxLength);
  t.Field("placeholder", &TextField::placeholder);
  t.Field("placeholderColor", &TextField::placeholderColor);
  t.Field("caret", &TextField::caret);
  t.Operation("Edit", &TextField::Edit);
}

TextField* TextField::Active() { return g_active; }

size_t TextField::Length(const std::string& text) {
  return static_cast<size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return !Continuation(static_cast<unsigned char>(c)); }));
}

void TextField::OnEnabled() { Show(); }
void TextField::OnStarted() { Show(); }

void TextField::OnDisabled() {
  if (_editing) Cancel();
}

// Keeps `g_active` from pointing at a destroyed field. It uses Stop() and not Cancel(), which
// would also write to the label.
void TextField::OnDestroyed() {
  if (g_active == this) Stop();
}

// Neither the validator nor the commit hook runs for text set this way.
void TextField::SetText(std::string text) {
  if (_editing) Stop();
  _text = Cut(Printable(text), static_cast<size_t>(std::max(0, maxLength)));
  Show();
}

void TextField::Edit() {
  if (_editing) return;
  if (g_active && g_active != this) {
    // The other field must let go before this one takes over; if its validator refuses the draft,
    // the draft is given up.
    if (!g_active->Commit()) g_active->Cancel();
  }
  _editing = true;
  _typed = _text;
  // OnFrameUpdate ignores this frame, so the press or key that opened the edit cannot also end it.
  _since = Time::FrameCount();
  g_active = this;
  Input::WantTextEntry(true);
  Say("");
#if defined(__EMSCRIPTEN__)
  g_answer = {};
  PageTextOpen(++g_asked, _typed.c_str(), maxLength, placeholder.c_str());
#endif
  Show();
}

// Ends the edit without touching either text or the label; callers that need the label redrawn
// call Show() afterwards.
void TextField::Stop() {
  _editing = false;
  if (g_active == this) {
    g_active = nullptr;
    Input::WantTextEntry(false);
#if defined(__EMSCRIPTEN__)
    // Raised before the box is closed: should its removal set off the blur handler, that answer
    // already carries an old number.
    ++g_asked;  // an answer still on its way is for an edit that ended
    PageTextClose();
#endif
  }
}

bool TextField::Commit() {
  if (!_editing) return true;
  // The validator gets a copy, so a refusal leaves the draft as typed even if the validator
  // changed it.
  std::string text = _typed, why;
  if (_validator && !_validator(text, why)) {
    Say(why.empty() ? "not accepted" : why);
    return false;
  }
  // The edit is over before the commit hook runs, so the hook sees Editing() false and may start a
  // new edit.
  Stop();
  // Cleaned and cut again, since the validator may have put in anything.
  _text = Cut(Printable(text), static_cast<size_t>(std::max(0, maxLength)));
  Say("");
  Show();
  if (_onCommit) _onCommit(_text);
  return true;
}

void TextField::Cancel() {
  if (!_editing) return;
  Stop();
  Show();
}

void TextField::Say(const std::string& why) {
  if (Label* m = message.Get()) m->SetText(why);
}

bool TextField::PressedElsewhere() const {
  const UIRect* rect = GetObject()->Find<UIRect>();
  if (!rect) return false;
  Vec3 k[4];
  rect->GetWorldCorners(k);
  // Corners 0 and 2 are opposite; min and max put them in order even when the field is mirrored.
  const float x0 = std::min(k[0].x, k[2].x), x1 = std::max(k[0].x, k[2].x);
  const float y0 = std::min(k[0].y, k[2].y), y1 = std::max(k[0].y, k[2].y);
  for (const Pointer& p : Input::Pointers()) {
    if (!p.pressedThisFrame) continue;
    if (p.position.x < x0 || p.position.x > x1 || p.position.y < y0 || p.position.y > y1) return true;
  }
  return false;
}

void TextField::OnFrameUpdate() {
  if (!_editing || Time::FrameCount() <= _since) return;
#if defined(__EMSCRIPTEN__)
  // The page's text box has the typing; its answer ends the edit.
  if (g_answer.ready && g_answer.id == g_asked) {
    // Taken out first, so it is handled once and a hook that opens a new edit starts with an empty
    // answer.
    const PageAnswer answer = std::exchange(g_answer, {});
    if (!answer.ok) return Cancel();
    // The page's maxLength counts UTF-16 units, so the limit in code points is applied here.
    _typed = Cut(Printable(answer.text), static_cast<size_t>(std::max(0, maxLength)));
    if (!Commit()) {
      // Refused: the reason stays on the screen, the text as it was.
      Stop();
      Show();
    }
  }
  return;
#else
  if (!Input::TextEntry()) return;
  if (Input::KeyPressed(Key::Escape)) return Cancel();
  // Within a frame: what was typed, then the keys.
  bool changed = false;
  if (!Input::TextTyped().empty()) {
    const size_t most = static_cast<size_t>(std::max(0, maxLength)), have = Length(_typed);
    // With a limit of 16 and 14 characters present, 2 more go in. The comparison keeps the
    // unsigned subtraction from wrapping when the draft is already over the limit.
    _typed += Cut(Printable(Input::TextTyped()), have < most ? most - have : 0);
    changed = true;
  }
  if (Input::KeyPressed(Key::Backspace) && !_typed.empty()) {
    // Steps back to the lead byte, so one Backspace removes both bytes of "é".
    size_t end = _typed.size() - 1;
    while (end > 0 && Continuation(static_cast<unsigned char>(_typed[end]))) --end;
    _typed.erase(end);
    changed = true;
  }
  if (changed) {
    Say("");
    Show();
  }
  // Comes last, so characters typed in the same frame as Enter are part of the commit.
  if (Input::KeyPressed(Key::Enter) || Input::KeyPressed(Key::Tab) || PressedElsewhere()) Commit();
#endif
}

void TextField::Show() {
  Label* l = label.Get();
  if (!l) return;
  if (!_colorKept) {
    // Must be read before the placeholder first recolours the label, or the placeholder's colour
    // would become the text's.
    _textColor = l->color;
    _colorKept = true;
  }
  if (!_editing && _text.empty()) {
    l->SetText(placeholder);
    l->color = placeholderColor;
    return;
  }
  l->color = _textColor;
  std::string shown = _editing ? _typed + caret : _text;
  // A text wider than the box shows its end (where the caret is).
  const UIRect* rect = l->GetObject()->Find<UIRect>();
  const UIRoot* canvas = rect ? rect->GetUIRoot() : nullptr;
  if (rect && canvas) {
    Vec3 k[4];
    rect->GetWorldCorners(k);
    const float scale = canvas->ScaleFactor();
    // Padding comes off both sides: a 300 wide box with padding 10 at scale 1.5 leaves 270.
    const float room = std::fabs(k[2].x - k[0].x) - 2 * l->padding * scale;
    const float px = l->size * scale;
    const std::string ellipsis = "…";
    if (room > 0 && TextMetrics::Width(shown, px) > room) {
      // Drops whole characters from the front until the rest fits behind the ellipsis; in a very
      // narrow box only the ellipsis remains.
      std::string tail = shown;
      while (!tail.empty() && TextMetrics::Width(ellipsis + tail, px) > room) {
        size_t cut = 1;
        while (cut < tail.size() && Continuation(static_cast<unsigned char>(tail[cut]))) ++cut;
        tail.erase(0, cut);
      }
      shown = ellipsis + tail;
    }
  }
  l->SetText(shown);
}

}  // namespace platform
