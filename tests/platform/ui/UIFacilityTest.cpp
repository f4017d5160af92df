// Pointer routing to the top-most element, pointer ids, buttons, and a
// headless picture of a small screen.

#include "platform/ui/UIFacility.h"

#include <gtest/gtest.h>

#include "Recorder.h"
#include "TestEngine.h"
#include "UIHelpers.h"
#include "platform/render/RenderFacility.h"
#include "platform/render/Screen.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

using namespace platform;
using testing_support::Recorder;
using testing_support::TestEngine;
using testing_support::MakeUIRoot;
using testing_support::MakeElement;

namespace {

// One log shared by all probes, and it outlives each test's engine because it is static; TwoBoxes
// clears it before adding its boxes.
std::vector<std::string>& Notes() {
  static std::vector<std::string> notes;
  return notes;
}

// Writes each pointer event as tag:event(pointerId), such as "B:down(0)", into the shared log, so
// a single list shows the order of events across elements and pointers.
class PointerProbe : public Component {
 public:
  explicit PointerProbe(std::string tag) : _tag(std::move(tag)) {}
  void OnPointerEnter(const PointerEvent& e) override { Note("enter", e); }
  void OnPointerExit(const PointerEvent& e) override { Note("exit", e); }
  void OnPointerDown(const PointerEvent& e) override { Note("down", e); }
  void OnPointerUp(const PointerEvent& e) override { Note("up", e); }
  void OnPointerClick(const PointerEvent& e) override { Note("click", e); }

 private:
  void Note(const char* what, const PointerEvent& e) {
    Notes().push_back(_tag + ":" + what + "(" + std::to_string(e.pointerId) + ")");
  }
  std::string _tag;
};

using Strings = std::vector<std::string>;

// Swapping with an empty vector hands over the log and empties it in one step, so each expectation
// sees only the events since the last call.
Strings TakeNotes() {
  Strings out;
  out.swap(Notes());
  return out;
}

// A below B: A covers x 100..500, B (a later sibling) x 300..700, both y 100..300.
struct TwoBoxes {
  TestEngine t;
  Object* a = nullptr;
  Object* b = nullptr;
  TwoBoxes() {
    // At 1920x1080 the canvas scale is 1, so pointer positions can be read directly against the
    // box coordinates.
    Screen::SetSize(1920, 1080);
    Notes().clear();
    Object* canvas = MakeUIRoot();
    // With both anchors and the pivot at (0, 0), the offset is the bottom-left corner and
    // sizeExtra the whole size: in x, A runs from 100 to 100 + 400 = 500.
    a = MakeElement(canvas, "A", {0, 0}, {0, 0}, {400, 200}, {100, 100}, {0, 0})->GetObject();
    b = MakeElement(canvas, "B", {0, 0}, {0, 0}, {400, 200}, {300, 100}, {0, 0})->GetObject();
    a->Add<PointerProbe>("A");
    b->Add<PointerProbe>("B");
  }
};

}  // namespace

TEST(UIFacility, TheTopMostElementUnderAPointerReceivesIt) {
  TwoBoxes s;
  UIFacility* ui = UIFacility::Current();
  EXPECT_EQ(ui->HitTest({200, 200}), s.a);
  EXPECT_EQ(ui->HitTest({400, 200}), s.b);  // the overlap: the later sibling is on top
  EXPECT_EQ(ui->HitTest({800, 200}), nullptr);

  // A child is on top of its parent; a label is no target unless asked.
  Object* label = MakeElement(s.b, "Label", {0, 0}, {1, 1}, {0, 0}, {}, {0.5f, 0.5f}, false)->GetObject();
  // The label's anchors span all of B, so (600, 200) is inside both and beyond A's right edge at
  // 500.
  auto* text = label->Add<Label>();
  EXPECT_EQ(ui->HitTest({600, 200}), s.b);
  text->catchesPointer = true;
  EXPECT_EQ(ui->HitTest({600, 200}), label);
  s.b->SetActive(false);
  EXPECT_EQ(ui->HitTest({400, 200}), s.a);
}

TEST(UIFacility, AReleaseGoesToThePressedElementOfTheSamePointerOnly) {
  TwoBoxes s;
  // Touch 0 presses B, touch 1 presses A.
  s.t.Pointer(0, PointerPhase::Down, {400, 200});
  s.t.Pointer(1, PointerPhase::Down, {150, 200});
  s.t.Frame();
  // Both presses fall in one frame and are handled in the order they were queued; each pointer
  // enters its element before it presses.
  EXPECT_EQ(TakeNotes(), (Strings{"B:enter(0)", "B:down(0)", "A:enter(1)", "A:down(1)"}));

  // Touch 1 slides onto B and lifts there: A gets the release, nobody a click.
  s.t.Pointer(1, PointerPhase::Move, {650, 200});
  s.t.Frame();
  EXPECT_EQ(TakeNotes(), (Strings{"A:exit(1)", "B:enter(1)"}));
  s.t.Pointer(1, PointerPhase::Up, {650, 200});
  s.t.Frame();
  // The press stayed with A while the hover moved to B. Press and release elements differ, so
  // there is no click; the exit from B follows because a lifted touch no longer hovers.
  EXPECT_EQ(TakeNotes(), (Strings{"A:up(1)", "B:exit(1)"}));

  // Touch 0 lifts where it pressed: release and click on B.
  s.t.Pointer(0, PointerPhase::Up, {400, 200});
  s.t.Frame();
  EXPECT_EQ(TakeNotes(), (Strings{"B:up(0)", "B:click(0)", "B:exit(0)"}));

  // The mouse (-1) hovers without pressing, then clicks A within one frame.
  s.t.Pointer(-1, PointerPhase::Move, {200, 200});
  s.t.Frame();
  EXPECT_EQ(TakeNotes(), (Strings{"A:enter(-1)"}));
  s.t.Pointer(-1, PointerPhase::Down, {200, 200});
  s.t.Pointer(-1, PointerPhase::Up, {200, 200});
  s.t.Frame();
  // The click above had its down and up queued in one frame; this one spreads them over two, and
  // both must leave the same three notes. The mouse keeps hovering over A after a release, so no
  // exit or enter comes between.
  s.t.Pointer(-1, PointerPhase::Down, {200, 200});
  s.t.Frame();
  s.t.Pointer(-1, PointerPhase::Up, {200, 200});
  s.t.Frame();
  EXPECT_EQ(TakeNotes(), (Strings{"A:down(-1)", "A:up(-1)", "A:click(-1)", "A:down(-1)", "A:up(-1)", "A:click(-1)"}));
  s.t.Pointer(-1, PointerPhase::Move, {1000, 200});
  s.t.Frame();
  EXPECT_EQ(TakeNotes(), (Strings{"A:exit(-1)"}));
}

TEST(Button, AClickCallsItsBindingsAndShowsHoverAndPressedColours) {
  TestEngine t;
  Screen::SetSize(1920, 1080);
  Recorder::Journal().clear();
  Object* target = Object::Create("Target");
  target->Add<Recorder>()->tag = "menu";
  Object* canvas = MakeUIRoot();
  // Centred on the canvas, the button covers x 810..1110 and y 490..590, with the pointer at its
  // middle.
  Object* o = MakeElement(canvas, "Play", {0.5f, 0.5f}, {0.5f, 0.5f}, {300, 100})->GetObject();
  auto* button = o->Add<Button>();
  button->onPress.push_back({target, "Ping", "play"});
  auto* image = o->Find<Image>();
  // The Recorder's start comes during the frames below, not when it is added, so "menu:started"
  // still shows up after this clearing.
  Recorder::Journal().clear();

  t.Pointer(-1, PointerPhase::Move, {960, 540});
  t.Frame();
  EXPECT_EQ(image->StateColor(), button->hoverColor);
  t.Pointer(-1, PointerPhase::Down, {960, 540});
  t.Frame();
  EXPECT_EQ(image->StateColor(), button->pressedColor);
  t.Pointer(-1, PointerPhase::Up, {960, 540});
  t.Frame();
  EXPECT_EQ(image->StateColor(), button->hoverColor);
  EXPECT_EQ(Recorder::Journal(), (Strings{"menu:started", "menu:ping(play)"}));

  // Not pressable: no call, the disabled look.
  button->SetPressable(false);
  EXPECT_EQ(image->StateColor(), button->disabledColor);
  t.Pointer(-1, PointerPhase::Down, {960, 540});
  t.Frame();
  t.Pointer(-1, PointerPhase::Up, {960, 540});
  t.Frame();
  EXPECT_EQ(Recorder::Journal().size(), 2u);
  EXPECT_EQ(t.Problems(), 0) << t.Dump();
}

TEST(Button, ABindingToAMissingOperationIsReported) {
  TestEngine t;
  Object* target = Object::Create("Menu");
  target->Add<Recorder>();
  Object* o = Object::Create("Play");
  // Kept inactive so that the binding is already in place when SetActive(true) brings the button
  // up; the report is expected right then, with no frame run.
  o->SetActive(false);
  o->Add<Button>()->onPress.push_back({target, "HandlePlayPresed", ""});
  o->SetActive(true);
  EXPECT_EQ(t.log().CountContaining(LogLevel::Error, "\"HandlePlayPresed\", which no component of \"Menu\" has"), 1)
      << t.Dump();
  o->Find<Button>()->Click();
  EXPECT_EQ(t.log().CountContaining(LogLevel::Error, "has operation \"HandlePlayPresed\""), 1) << t.Dump();
}

TEST(UIFacility, PictureOfAPanelALabelAndAButton) {
  TestEngine t({.width = 1280, .height = 720});
  // Screen at 2/3 of the reference: canvas units x 2/3 = pixels.
  Object* canvas = MakeUIRoot();
  Object* panel = MakeElement(canvas, "Panel", {0.25f, 0.25f}, {0.75f, 0.75f}, {0, 0})->GetObject();
  panel->Find<Image>()->color = {0, 0, 1, 1};
  panel->Find<Image>()->cornerRadius = 30;
  // A strip 120 units high with its centre 60 below the panel's top edge at 810 units: 750 units,
  // or 500 pixels.
  Object* title = MakeElement(panel, "Title", {0, 1}, {1, 1}, {0, 120}, {0, -60}, {0.5f, 0.5f}, false)->GetObject();
  auto* label = title->Add<Label>();
  label->text = "ZARNOCK";
  label->size = 90;
  // The panel's bottom is at 270 units, so the button's centre is at 270 + 120 = 390 units, or 260
  // pixels.
  Object* play = MakeElement(panel, "Play", {0.5f, 0}, {0.5f, 0}, {300, 120}, {0, 120})->GetObject();
  play->Find<Image>()->color = {0, 1, 0, 1};
  play->Add<Button>();

  t.engine().RequestRender();
  t.Frame();
  Picture p;
  ASSERT_TRUE(t.engine().GetFacility<RenderFacility>()->ReadBack(p));
  ASSERT_EQ(p.width, 1280);
  auto near = [](Color c, Color e) { return std::abs(c.r - e.r) < 0.1f && std::abs(c.g - e.g) < 0.1f && std::abs(c.b - e.b) < 0.1f; };
  // Panel: pixels 320..960 x 180..540, rounded corners of 20 pixels.
  EXPECT_TRUE(near(p.At(340, 300), {0, 0, 1}));
  EXPECT_FALSE(near(p.At(300, 300), {0, 0, 1}));
  // The corner's circle is centred at (340, 200); this point is 19 pixels off in each direction,
  // about 27 away, beyond the radius of 20.
  EXPECT_FALSE(near(p.At(321, 181), {0, 0, 1}));  // cut off by the rounded corner
  // Button: centred at (640, 260), 200 x 80 pixels.
  EXPECT_TRUE(near(p.At(640, 260), {0, 1, 0}));
  EXPECT_TRUE(near(p.At(545, 225), {0, 1, 0}));
  EXPECT_TRUE(near(p.At(640, 310), {0, 0, 1}));
  // Title: white text along the panel's top, centred at (640, 500).
  int white = 0;
  for (int y = 470; y <= 530; ++y)
    for (int x = 500; x <= 780; ++x) white += near(p.At(x, y), {1, 1, 1}) ? 1 : 0;
  EXPECT_GT(white, 200);
  int strayWhite = 0;
  // Takes in the button and the panel below the title's strip, which ends at 460, so white here
  // would be text out of place.
  for (int y = 200; y <= 420; ++y)
    for (int x = 340; x <= 940; ++x) strayWhite += near(p.At(x, y), {1, 1, 1}) ? 1 : 0;
  EXPECT_EQ(strayWhite, 0);
}
