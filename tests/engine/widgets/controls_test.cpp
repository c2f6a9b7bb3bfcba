/*
 * Drives buttons, toggles, sliders and input fields with simulated pointer and key events, then
 * compares what their handlers recorded. Each test builds its markup inside a column carrying a
 * log component, and handlers named in the markup append to that log in the order they run. The
 * expected lists therefore check order and absence as well as content, and notes pile up through a
 * test unless it clears them.
 */
#include "engine/render/image.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "engine/widgets/input_field.h"
#include "engine/widgets/slider.h"
#include "engine/widgets/toggle.h"
#include "support/ui_test.h"

namespace kest {

class ControlLog : public Component {
 public:
  void Note(std::string what) { notes.push_back(std::move(what)); }
  // Destroys the log's own node at once, and with it the controls built beneath it, while their
  // event is still being handled.
  void Vanish() { GetNode()->DestroyNow(); }
  std::vector<std::string> notes;
};
KEST_REGISTER(ControlLog, Component) { KEST_HANDLERS(Note, Vanish); }

namespace {

using testing::ElementsAre;

class ControlsTest : public test::UiTest {
 protected:
  // Stores the log for the test and returns the first T found under the column. It has to run
  // before anything reads the log.
  template <class T>
  Handle<T> BuildLogged(const std::string& xml) {
    log = Build<ControlLog>("<Column script='ControlLog' width='600'>" + xml + "</Column>");
    return log->GetNode()->GetInChildren<T>();
  }
  void Press(Key key, bool shift = false, bool control = false) {
    Send({.kind = InputEvent::Kind::KeyDown, .press = {key, shift, control}});
  }
  void Shortcut(char letter) { Press(Key{letter}, false, true); }

  Handle<ControlLog> log;
};

TEST_F(ControlsTest, BoundHandlersRunFirstAndSurviveClear) {
  const auto button = BuildLogged<Button>("<Button on-click='Note(bound)'/>");
  // This listener hears clicks on any button and runs ahead of the button's own handlers.
  Clickable::OnAnyClick().Subscribe(log, [&] { log->Note("sound"); });
  button->onClick.Subscribe([&] { log->Note("code"); });
  Tap("Button");
  // Clear drops handlers added in code but keeps those from the markup, so the second tap still
  // notes "bound".
  button->onClick.Clear();
  Tap("Button");
  EXPECT_THAT(log->notes, ElementsAre("sound", "bound", "code", "sound", "bound"));
}

TEST_F(ControlsTest, AButtonSinksWhilePressedAndIsGreyAndDeafWhileDisabled) {
  const auto button = BuildLogged<Button>("<Button text='Go' on-click='Note(x)'/>");
  const Vec2 resting = CenterOf("Face");
  PointerDown(resting);
  EXPECT_EQ(button->State(), SelectionState::Pressed);
  EXPECT_LT(CenterOf("Face").y, resting.y);
  // Releasing far outside the button must not count as a click; the empty log checked below covers
  // this release as well as the tap while disabled.
  PointerMove(resting - Vec2{0, 300});
  PointerUp();
  EXPECT_EQ(CenterOf("Face"), resting);

  const Handle<Text> label = button->GetNode()->GetInChildren<Text>();
  button->SetInteractable(false);
  Tap("Go");
  EXPECT_EQ(label->effect.tone, Tone::Grayscale);
  EXPECT_THAT(log->notes, ElementsAre());
  button->SetInteractable(true);
  EXPECT_EQ(label->effect.tone, Tone::None);
  EXPECT_EQ(label->tint, kWhite);
}

TEST_F(ControlsTest, AHandlerMayDestroyItsButton) {
  BuildLogged<Button>("<Button on-click='Vanish; Note(late)'/>");
  Tap("Vanish");
  EXPECT_FALSE(log);
}

TEST_F(ControlsTest, AGroupReportsOffBeforeOnAndKeepsOneOn) {
  const auto group = BuildLogged<ToggleGroup>(R"xml(
    <Tabs><ToggleTab name="A" on="true" on-change="Note(a); Note"/><ToggleTab name="B" on-change="Note(b); Note"/></Tabs>)xml");
  // A is already on and the group does not allow switching off, so this tap changes nothing and
  // leaves no note.
  Tap("A");
  Tap("B");
  EXPECT_THAT(log->notes, ElementsAre("a", "false", "b", "true"));
  EXPECT_FALSE(Visible("A/Check"));
  EXPECT_TRUE(Visible("B/Check"));

  log->notes.clear();
  // Turning A on turns B off first, giving the notes b false, a true. The silent call then swaps
  // them back without a note, so the last tap finds B on and switches it off.
  group->Toggles()[0]->SetIsOn(true);
  group->Toggles()[1]->SetIsOnSilently(true);
  group->allowSwitchOff = true;
  Tap("B");
  EXPECT_THAT(log->notes, ElementsAre("b", "false", "a", "true", "b", "false"));
  EXPECT_FALSE(group->ActiveToggle());
}

TEST_F(ControlsTest, ASliderFollowsThePointerWithinItsRange) {
  const auto slider =
      BuildLogged<Slider>("<Slider min='10' max='20' value='10' whole-numbers='true' on-change='Note'/>");
  // The middle of a track from 10 to 20 is 15.
  Tap("Track");
  EXPECT_THAT(log->notes, ElementsAre("15"));
  EXPECT_EQ(CenterOf("Knob"), CenterOf("Track"));
  Drag("Knob", {900, 0});
  EXPECT_EQ(slider->Value(), 20);
  // NaN fails every comparison, so an ordinary clamp would let it through; the fill has to end up
  // empty instead.
  slider->SetValue(std::nanf(""));
  EXPECT_EQ(slider->Fill()->FillAmount(), 0);
}

TEST_F(ControlsTest, AFieldEditsAtTheCaretAndSubmits) {
  const auto field =
      BuildLogged<InputField>("<InputField placeholder='Name' on-submit='Note' on-end-edit='Note(end)'/>");
  EXPECT_THAT(Texts(), ElementsAre("Name"));
  Tap("InputField");
  // Typed tags stay plain text, and the backspace removes the exclamation mark.
  Type("<b>h\u00e9llo!\b");
  EXPECT_THAT(Texts(), ElementsAre("<b>h\u00e9llo"));
  // Two shifted steps select "lo", which is cut and pasted at the start: "lo<b>hél". Delete then
  // removes the "<" after the caret, leaving "lob>hél" for the submit handler, which runs before
  // the end-edit one.
  Press(Key::Left, true);
  Press(Key::Left, true);
  Shortcut('x');
  Press(Key::Home);
  Shortcut('v');
  Press(Key::Delete);
  Type("\n");
  EXPECT_THAT(log->notes, ElementsAre("lob>h\u00e9l", "end"));
  EXPECT_FALSE(field->IsFocused());
}

TEST_F(ControlsTest, AFieldKeepsToItsLimitValidatorAndContent) {
  const auto field = BuildLogged<InputField>("<InputField limit='4'/>");
  field->validator = nullptr;
  field->Activate();
  // The limit counts UTF-16 units: three letters plus a two-unit emoji would make 5, so the emoji
  // is refused whole.
  Type("abc\U0001F600");
  EXPECT_EQ(field->GetText(), "abc") << "it takes two units";
  // A validator may return nothing or several characters. Here x vanishes and digits double, so 1
  // and 2 fill the limit of 4 and the 3 no longer fits.
  field->validator = [](char32_t added) { return added == U'x' ? U"" : std::u32string(2, added); };
  field->SelectAll();
  Type("x1x23");
  EXPECT_EQ(field->GetText(), "1122");

  field->validator = nullptr;
  field->contentType = InputContent::Integer;
  field->SetText("");
  // Pasting filters character by character: the letter and the line break go, and 42 remains.
  Input::SetClipboardText("4a\n2");
  Shortcut('v');
  field->contentType = InputContent::Password;
  Shortcut('a');
  // Copying from a password field must leave the clipboard as it was, which the last check
  // confirms.
  Shortcut('c');
  EXPECT_EQ(field->GetText(), "42");
  EXPECT_THAT(Texts(), ElementsAre("\u2022\u2022"));
  EXPECT_EQ(Input::ClipboardText(), "4a\n2");
}

TEST_F(ControlsTest, AFieldShowsACompositionAndKeepsTheCaretInView) {
  const auto field = BuildLogged<InputField>("<InputField width='200'/><Button/>");
  Tap("InputField");
  // Unfinished input is shown in the field, and the text committed next replaces it rather than
  // following it.
  Send({.kind = InputEvent::Kind::Composition, .text = "ka"});
  EXPECT_THAT(Texts(), ElementsAre("ka"));
  Type("\u304b and a good deal more");
  const Handle<Text> label = field->TextLabel();
  // The text is wider than the field, so the caret at its end lies within the field only if the
  // label has scrolled.
  const Vec2 caret = label->GetNode()->ToWorld(label->CaretRect(label->GetText().size()).Center());
  EXPECT_EQ(field->GetText(), "\u304b and a good deal more");
  EXPECT_TRUE(field->GetNode()->WorldRect().Contains(caret));
  Tap("Button");
  EXPECT_FALSE(field->IsFocused());
}

}  // namespace
}  // namespace kest
