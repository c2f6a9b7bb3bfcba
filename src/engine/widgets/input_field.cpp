/*
 * Edits a text in memory and mirrors it into a label, with the caret or selection drawn over it.
 * Keys, typed text and the pointer change text_, caret_ and anchor_; MoveCaret then clamps the
 * caret and redraws. Three measures meet here: positions count code points, the label's offsets
 * count UTF-8 bytes of what it shows, and the limit counts UTF-16 units. Text still being composed
 * is kept in composition_ and shown at the caret, but GetText leaves it out. While the field has
 * the keyboard, LateUpdate slides the label and places the marks.
 */
#include "engine/widgets/input_field.h"

#include "engine/async/clock.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "engine/text/strings.h"

namespace kest {
namespace {

constexpr char32_t kPasswordDot = U'\u2022';
constexpr char32_t kLastSingleUnit = 0xffff;
constexpr float kCaretWidth = 3;
constexpr double kBlinkSeconds = 1.06;

int UnitsOf(char32_t character) { return character > kLastSingleUnit ? 2 : 1; }

}  // namespace

// Draws the caret and the selection, in the label's space.
class InputField::Marks : public Graphic {
 public:
  Marks() { raycastTarget = false; }
  void Show(const std::vector<Rect>& rects, Color color) {
    Change(rects_, rects);
    SetColor(color);
  }

 protected:
  void BuildMesh(Mesh& mesh) override {
    for (const Rect& rect : rects_) mesh.AddRect(rect, {}, GetColor());
  }

 private:
  std::vector<Rect> rects_;
};

KEST_REGISTER(InputField, Selectable) {
  KEST_OPTIONAL_FIELDS(contentType, multiline, onEndEdit, onSubmit);
  KEST_FIELD_AS("limit", characterLimit);
  KEST_FIELD_AS("onChange", onValueChanged);
  KEST_FIELD_AS("textLabel", label_);
  KEST_FIELD_AS("placeholderLabel", placeholder_);
  KEST_FIELD_AS("focusMark", focusMark_);
  KEST_FIELD_AS("selectionColor", selectionColor_);
}

void InputField::OnCreate() {
  if (!label_) return;
  TextFormat& format = label_->EditFormat();
  format.richText = false;
  format.wrap = multiline;
  format.overflow = TextOverflow::Overflow;
  if (multiline) format.align = TextAlign::TopLeft;
  if (multiline && placeholder_) placeholder_->EditFormat().align = TextAlign::TopLeft;

  const Handle<Node> node = Node::Create("Caret", label_->GetNode());
  // With the label's pivot and size, the rects that the label gives can be drawn here unchanged.
  node->SetPivot(label_->GetNode()->Pivot());
  node->Stretch();
  marks_ = node->Add<Marks>();
  Redraw();
}

void InputField::OnDisable() {
  Deactivate();
  Selectable::OnDisable();
}

std::string InputField::GetText() const { return ToUtf8(text_); }

void InputField::SetTextSilently(std::string_view text) {
  // Emptied first, since Fitted takes the room left from the current text and would count the old
  // one too.
  text_.clear();
  composition_.clear();
  text_ = Fitted(ToUtf32(text));
  MoveCaret(text_.size(), false);
}

void InputField::SetText(std::string_view text) {
  const std::u32string before = text_;
  SetTextSilently(text);
  if (text_ != before) Changed();
}

void InputField::Suggest(std::string_view text) {
  SetText(text);
  // Set last, because Changed clears it.
  suggested_ = true;
}

bool InputField::IsFocused() const { return GetNode() && Input::Focus() == GetNode(); }

void InputField::Activate() {
  if (IsFocused() || !IsActiveAndEnabled() || !IsInteractable()) return;
  Input::SetFocus(GetNode());
  MoveCaret(text_.size(), false);
}

void InputField::Deactivate() {
  if (IsFocused()) Input::SetFocus(nullptr);
}

void InputField::OnFocusLost() {
  composition_.clear();
  MoveCaret(caret_, false);
  onEndEdit.Invoke(GetText());
}

void InputField::SelectAll() {
  anchor_ = 0;
  MoveCaret(text_.size(), true);
}

void InputField::OnPointerDown(const PointerEvent& event) {
  Selectable::OnPointerDown(event);
  // Read before Activate takes the focus: only the tap that gains it selects a suggestion, a later
  // one places the caret.
  const bool wasFocused = IsFocused();
  Activate();
  if (!IsFocused() || !label_) return;
  if (suggested_ && !wasFocused) return SelectAll();
  MoveCaret(PositionAt(event.PositionIn(*label_->GetNode())), false);
}

void InputField::OnDrag(const PointerEvent& event) {
  if (IsFocused() && label_) MoveCaret(PositionAt(event.PositionIn(*label_->GetNode())), true);
}

void InputField::OnKey(const KeyPress& press) {
  // While it composes, the keys are the input method's.
  if (!composition_.empty()) return;
  if (press.control) return OnShortcut(press.key);
  // Without Shift, Left and Right go to an edge of the selection instead of one step: with 2 to 5
  // selected, Left gives 2 and Right gives 5.
  const bool dropsSelection = anchor_ != caret_ && !press.shift;
  switch (press.key) {
    case Key::Backspace: return Erase(-1);
    case Key::Delete: return Erase(1);
    case Key::Left: return MoveCaret(dropsSelection ? std::min(anchor_, caret_) : caret_ - 1, press.shift);
    case Key::Right: return MoveCaret(dropsSelection ? std::max(anchor_, caret_) : caret_ + 1, press.shift);
    case Key::Up: return MoveLine(1, press.shift);
    case Key::Down: return MoveLine(-1, press.shift);
    case Key::Home: return MoveCaret(0, press.shift);
    case Key::End: return MoveCaret(text_.size(), press.shift);
    case Key::Return: return multiline ? OnText("\n") : Submit();
    case Key::Escape: return Deactivate();
    default: return;
  }
}

void InputField::OnShortcut(Key key) {
  if (key == Key{'a'}) SelectAll();
  if (key == Key{'v'}) OnText(Input::ClipboardText());
  if ((key != Key{'c'} && key != Key{'x'}) || anchor_ == caret_ || contentType == InputContent::Password) return;
  Input::SetClipboardText(ToUtf8(text_.substr(std::min(anchor_, caret_), std::abs(anchor_ - caret_))));
  if (key == Key{'x'}) Erase(0);
}

void InputField::Submit() {
  onSubmit.Invoke(GetText());
  Deactivate();
}

bool InputField::Accepts(char32_t character) const {
  // Settled before the content type, so a multiline field takes a line break whatever its type; a
  // tab is refused.
  if (character < U' ' || character == U'\x7f') return multiline && character == U'\n';
  // isdigit and isalnum are defined only for values that fit an unsigned char, so wider characters
  // must not reach them.
  const bool isAscii = character < 0x80;
  if (contentType == InputContent::Integer) return isAscii && std::isdigit(character);
  if (contentType == InputContent::Alphanumeric) return isAscii && std::isalnum(character);
  return true;
}

// As much of `added` as the limit leaves room for.
std::u32string InputField::Fitted(std::u32string added) const {
  if (characterLimit <= 0) return added;
  // With a limit of 5 and 3 units in the text, room is 2: a letter and then an emoji bring it to 1
  // and -1, so only the letter fits and no surrogate pair is split. A text already over the limit
  // takes nothing.
  int room = characterLimit - Utf16Length(GetText());
  std::size_t count = 0;
  while (count < added.size() && (room -= UnitsOf(added[count])) >= 0) ++count;
  return added.substr(0, count);
}

void InputField::OnText(std::string_view text) {
  composition_.clear();
  std::u32string added;
  for (const char32_t character : ToUtf32(text)) {
    if (Accepts(character)) added += validator ? validator(character) : std::u32string(1, character);
  }
  // The selection stays when there is nothing to insert, but the composition just cleared must
  // leave the label.
  if (added.empty()) return Redraw();
  // Erased before Fitted, so that its room is free: at a limit of 5, pasting xyz over two letters
  // of abcde inserts xy.
  const bool erased = EraseSelection();
  added = Fitted(std::move(added));
  text_.insert(caret_, added);
  MoveCaret(caret_ + added.size(), false);
  if (erased || !added.empty()) Changed();
}

void InputField::OnComposition(std::string_view text) {
  const bool erased = !text.empty() && EraseSelection();
  composition_ = ToUtf32(text);
  // Moves nothing, but redraws and restarts the blink.
  MoveCaret(caret_, !erased);
  if (erased) Changed();
}

void InputField::Erase(int towards) {
  // Without a selection, the one character beside the caret is selected and then erased. Where the
  // text ends, the clamp leaves the anchor on the caret and nothing happens.
  if (anchor_ == caret_) anchor_ = std::clamp<int>(caret_ + towards, 0, text_.size());
  if (!EraseSelection()) return;
  MoveCaret(caret_, false);
  Changed();
}

// Neither redraws nor reports; the caller does both once its own edit is complete, so an edit
// raises one event.
bool InputField::EraseSelection() {
  if (anchor_ == caret_) return false;
  const int begin = std::min(anchor_, caret_);
  text_.erase(begin, std::abs(anchor_ - caret_));
  anchor_ = caret_ = begin;
  return true;
}

void InputField::Changed() {
  suggested_ = false;
  onValueChanged.Invoke(GetText());
}

void InputField::MoveCaret(int position, bool extendSelection) {
  caret_ = std::clamp<int>(position, 0, text_.size());
  if (!extendSelection) anchor_ = caret_;
  // Restarts the blink, so that the caret is lit while it moves.
  caretMovedAt_ = Clock::RealTime();
  Redraw();
}

void InputField::MoveLine(int direction, bool extendSelection) {
  if (!multiline || !label_) return;
  const Rect caret = label_->CaretRect(ShownOffset(caret_));
  // Aims one line height above or below the caret's middle, so the column is kept by distance and
  // not by character count.
  MoveCaret(PositionAt(caret.Center() + Vec2{0, direction * caret.Height()}), extendSelection);
}

std::u32string InputField::Shown() const {
  std::u32string shown = text_;
  shown.insert(caret_, composition_);
  // One dot for each code point, so that positions still match text_.
  if (contentType == InputContent::Password) std::ranges::fill(shown, kPasswordDot);
  return shown;
}

// In bytes of the shown text. A password's dot takes 3 bytes in UTF-8, so position 2 gives 6
// whatever was typed. While composing, positions past caret_ count the composed characters too.
int InputField::ShownOffset(int position) const { return ToUtf8(Shown().substr(0, position)).size(); }

int InputField::PositionAt(Vec2 local) const {
  return ToUtf32(std::string_view(label_->GetText()).substr(0, label_->OffsetAt(local))).size();
}

void InputField::Redraw() {
  SetActiveIfAny(focusMark_, IsFocused());
  if (placeholder_) placeholder_->SetEnabled(text_.empty() && composition_.empty());
  if (!label_ || !marks_) return;
  label_->SetText(ToUtf8(Shown()));
  // With the focus, LateUpdate looks after the marks; at rest they are cleared and the label
  // returns to its place.
  if (IsFocused()) return;
  marks_->Show({}, kClear);
  label_->GetNode()->SetAnchoredPosition({});
}

void InputField::LateUpdate() {
  if (!IsFocused() || !label_ || !marks_) return;
  if (!IsInteractable()) return Deactivate();
  Rect caret = label_->CaretRect(ShownOffset(caret_ + composition_.size()));
  caret.max.x += kCaretWidth;
  KeepInView(caret);

  // A composition is marked like a selection, from caret_ to its end.
  const int other = composition_.empty() ? anchor_ : caret_ + composition_.size();
  if (other != caret_) {
    const int begin = ShownOffset(std::min(other, caret_));
    return marks_->Show(label_->SelectionRects(begin, ShownOffset(std::max(other, caret_))), selectionColor_);
  }
  const bool lit = std::fmod(Clock::RealTime() - caretMovedAt_, kBlinkSeconds) < kBlinkSeconds / 2;
  marks_->Show({caret}, lit ? label_->GetColor() : kClear);
}

// The label fills its window when at rest, and slides behind it.
void InputField::KeepInView(const Rect& caret) {
  const Handle<Node> node = label_->GetNode();
  const Rect window = node->LocalRect();
  Vec2 shift = node->AnchoredPosition();
  if (multiline) {
    // Moves only as far as the caret needs, then keeps the text from leaving the window. Lower
    // lines come in as shift.y grows.
    shift.y = std::max(std::min(shift.y, window.max.y - caret.max.y), window.min.y - caret.min.y);
    shift.y = std::clamp(shift.y, 0.0f, std::max(label_->PreferredHeight() - window.Height(), 0.0f));
  } else {
    // For a left-aligned text 300 wide in a window from -100 to 100, a caret at the end spans 200
    // to 203. Its right edge asks for 100 - 203 = -103, which is just what the clamp allows, since
    // that counts the caret's width too.
    shift.x = std::min(std::max(shift.x, window.min.x - caret.min.x), window.max.x - caret.max.x);
    shift.x = std::clamp(shift.x, std::min(window.Width() - label_->PreferredWidth() - kCaretWidth, 0.0f), 0.0f);
  }
  node->SetAnchoredPosition(shift);
}

}  // namespace kest
