// The text field: a click gives it the keyboard; typed text, Backspace, the
// length cap, Enter and Escape, a press elsewhere, and a validation hook
// that refuses with a reason.

#include "platform/ui/TextField.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestEngine.h"
#include "UIHelpers.h"
#include "platform/core/Input.h"
#include "platform/render/Screen.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

using namespace platform;
using testing_support::MakeUIRoot;
using testing_support::MakeElement;
using testing_support::TestEngine;

namespace {

// A 600 x 120 field in the middle of a 1920 x 1080 screen, a label for its
// text and one for the reason of a refusal.
struct Form {
  TestEngine t;
  TextField* field = nullptr;
  Label* text = nullptr;
  Label* message = nullptr;
  std::vector<std::string> commits;
  Form() {
    Screen::SetSize(1920, 1080);
    Object* canvas = MakeUIRoot();
    Object* o = MakeElement(canvas, "Name", {0.5f, 0.5f}, {0.5f, 0.5f}, {600, 120})->GetObject();
    o->Add<Button>()->onPress.push_back({o, "Edit", ""});
    text = MakeElement(o, "Text", {0, 0}, {1, 1}, {0, 0}, {}, {0.5f, 0.5f}, false)->GetObject()->Add<Label>();
    message = MakeElement(canvas, "Why", {0.5f, 0}, {0.5f, 0}, {900, 60}, {0, 100}, {0.5f, 0.5f}, false)
                  ->GetObject()
                  ->Add<Label>();
    field = o->Add<TextField>();
    field->label = text;
    field->message = message;
    field->maxLength = 8;
    field->placeholder = "NAME";
    field->SetOnCommit([this](const std::string& s) { commits.push_back(s); });
    t.Frame();
  }
  void Click(Vec2 at) {
    t.Pointer(-1, PointerPhase::Down, at);
    t.Frame();
    t.Pointer(-1, PointerPhase::Up, at);
    t.Frame();
  }
  void Tap(Key k) {
    t.Key(k, true);
    t.Frame();
    t.Key(k, false);
    t.Frame();
  }
  void Type(const std::string& s) {
    t.Text(s);
    t.Frame();
  }
};

const Vec2 INSIDE{960, 540}, OUTSIDE{200, 900};

}  // namespace

TEST(TextField, TypingBackspaceTheCapEnterAndEscape) {
  Form f;
  EXPECT_EQ(f.text->Text(), "NAME");  // the placeholder while empty
  f.Type("ignored");                  // no field has the keyboard: typing goes nowhere
  EXPECT_FALSE(Input::TextEntryWanted());

  f.Click(INSIDE);
  ASSERT_TRUE(f.field->Editing());
  EXPECT_EQ(TextField::Active(), f.field);
  EXPECT_TRUE(Input::TextEntryWanted());
  EXPECT_EQ(f.text->Text(), "|");
  f.Type("Ad");
  f.Type("é");  // two bytes, one character
  EXPECT_EQ(f.field->Typed(), "Adé");
  EXPECT_EQ(f.text->Text(), "Adé|");
  EXPECT_TRUE(Input::TextEntry());  // this frame's keys are the field's
  f.Tap(Key::Backspace);
  EXPECT_EQ(f.field->Typed(), "Ad");
  f.Type("a Lovelace\n");  // cut at 8 characters; a newline is no text of a line
  EXPECT_EQ(f.field->Typed(), "Ada Love");
  f.Tap(Key::Escape);
  EXPECT_FALSE(f.field->Editing());
  EXPECT_EQ(f.field->Text(), "");
  EXPECT_EQ(f.text->Text(), "NAME");
  EXPECT_TRUE(f.commits.empty());
  f.t.Frame();
  EXPECT_FALSE(Input::TextEntry());

  // Enter (reached by the button's Edit, as Tab and Enter reach any button) commits.
  f.field->Edit();
  f.t.Frame();
  f.Type("Ada");
  f.Tap(Key::Enter);
  EXPECT_FALSE(f.field->Editing());
  EXPECT_EQ(f.field->Text(), "Ada");
  EXPECT_EQ(f.text->Text(), "Ada");
  EXPECT_EQ(f.commits, std::vector<std::string>{"Ada"});

  // A press elsewhere commits too; a Backspace on an empty text does nothing.
  f.Click(INSIDE);
  for (int i = 0; i < 5; ++i) f.Tap(Key::Backspace);
  f.Type("Bo");
  f.Click(OUTSIDE);
  EXPECT_FALSE(f.field->Editing());
  EXPECT_EQ(f.field->Text(), "Bo");
  EXPECT_EQ(f.commits.back(), "Bo");
  EXPECT_EQ(f.t.Problems(), 0) << f.t.Dump();
}

TEST(TextField, TheValidatorRefusesWithAReasonOrCleansTheText) {
  Form f;
  f.field->SetValidator([](std::string& text, std::string& why) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    if (text.find('!') != std::string::npos) {
      why = "no shouting";
      return false;
    }
    return true;
  });
  f.Click(INSIDE);
  f.Type("Hey!");
  f.Tap(Key::Enter);
  EXPECT_TRUE(f.field->Editing());  // refused: still editing the text as typed
  EXPECT_EQ(f.field->Typed(), "Hey!");
  EXPECT_EQ(f.field->Text(), "");
  EXPECT_EQ(f.message->Text(), "no shouting");
  EXPECT_TRUE(f.commits.empty());
  f.Tap(Key::Backspace);  // the next edit clears the reason
  EXPECT_EQ(f.message->Text(), "");
  f.Type("  ");
  f.Tap(Key::Enter);
  EXPECT_EQ(f.field->Text(), "Hey");  // cleaned by the validator
  EXPECT_EQ(f.commits, std::vector<std::string>{"Hey"});

  // SetText cuts to the cap; a text wider than the box shows its end.
  f.field->maxLength = 100;
  f.field->SetText(std::string(60, 'W'));
  EXPECT_EQ(f.field->Text().size(), 60u);
  const std::string shown = f.text->Text();
  EXPECT_EQ(shown.rfind("…", 0), 0u) << shown;
  EXPECT_LT(shown.size(), 60u);
  EXPECT_EQ(f.t.Problems(), 0) << f.t.Dump();
}
