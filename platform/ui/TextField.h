#pragma once
// A line of text the player types. Edit() gives it the keyboard: a click or
// tap on a Button of the same object bound to "Edit" does that (so Tab and
// Enter reach it as they reach any button). While it edits, the text typed
// (Input::TextTyped) goes in at the end, Backspace takes the last character
// away, Enter commits, Escape cancels (the text goes back to what it was),
// and a press anywhere else commits too. A caret follows the text. At most
// `maxLength` characters (code points) go in.
//
// A commit asks the validation hook first: it may refuse with a reason (the
// field keeps editing the text as typed and shows the reason in `message`),
// or clean the text (spaces trimmed); the commit hook then gets the text.
//
// The text shows in `label` (usually a child's Label): `placeholder` in
// `placeholderColor` while empty and not editing; a text wider than the
// label's box shows its end, so the caret stays in sight.
//
// In the browser the page's own text box takes the typing (a phone shows
// its keyboard only for one): Edit() opens it over the page with the text;
// what the player commits there comes back on a later frame and is
// committed here as if typed.
//
//   { "type": "TextField", "label": "nameText", "message": "onlineMessage",
//     "maxLength": 16, "placeholder": "TAP TO TYPE" }

#include <cstdint>
#include <functional>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/TypeRegistry.h"

namespace platform {

class Label;

class TextField : public Component {
 public:
  /// May refuse `text` (false, with the reason in `why`) or clean it in place.
  using Validator = std::function<bool(std::string& text, std::string& why)>;
  using Committed = std::function<void(const std::string& text)>;

  Ref<Label> label;
  /// Where a refusal's reason shows (optional); cleared on the next edit.
  Ref<Label> message;
  int maxLength = 16;
  std::string placeholder;
  Color placeholderColor{0.6f, 0.65f, 0.75f, 1};
  /// The caret drawn after the text while editing.
  std::string caret = "|";

  static void Describe(TypeBuilder<TextField>& t);

  /// The committed text.
  const std::string& Text() const { return _text; }
  /// Sets the committed text (cut to maxLength), ending an edit without a commit.
  void SetText(std::string text);
  /// What is being typed (the committed text when not editing).
  const std::string& Typed() const { return _editing ? _typed : _text; }
  bool Editing() const { return _editing; }

  void SetValidator(Validator v) { _validator = std::move(v); }
  void SetOnCommit(Committed c) { _onCommit = std::move(c); }

  /// Takes the keyboard (another field editing commits first).
  void Edit();
  /// Validates and commits what is typed; false (still editing) when refused.
  bool Commit();
  /// Ends the edit; the text stays what it was.
  void Cancel();

  /// The field that has the keyboard, or nullptr.
  static TextField* Active();
  /// Characters (UTF-8 code points) in `text`.
  static size_t Length(const std::string& text);

 protected:
  void OnEnabled() override;
  void OnStarted() override;
  void OnDisabled() override;
  void OnDestroyed() override;
  void OnFrameUpdate() override;

 private:
  void Show();
  void Say(const std::string& why);
  void Stop();
  bool PressedElsewhere() const;

  std::string _text, _typed;
  bool _editing = false;
  uint64_t _since = 0;  // the frame the edit began
  Color _textColor;  // the label's own colour, for the text (not the placeholder)
  bool _colorKept = false;
  Validator _validator;
  Committed _onCommit;
};

}  // namespace platform
