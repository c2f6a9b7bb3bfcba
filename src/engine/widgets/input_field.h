#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "engine/base/enum.h"
#include "engine/input/input.h"
#include "engine/templates/event.h"
#include "engine/widgets/selectable.h"

namespace kest {

class Text;

enum class InputContent { Any, Integer, Alphanumeric, Password };
KEST_ENUM(InputContent, Any, Integer, Alphanumeric, Password);

// An editable text.
class InputField : public Selectable, public DragHandler, public KeyHandler {
  KEST_COMPONENT;

 public:
  // Gives what to insert for a typed or pasted character: itself, something else, or nothing.
  using Validator = std::function<std::u32string(char32_t added)>;

  std::string GetText() const;
  // Cut to the limit, but not validated.
  void SetText(std::string_view text);
  void SetTextSilently(std::string_view text);
  // A text offered until it is edited: a tap that takes the keyboard selects it whole, so the first key replaces it.
  void Suggest(std::string_view text);
  Handle<Text> TextLabel() const { return label_; }
  Handle<Text> Placeholder() const { return placeholder_; }

  bool IsFocused() const;
  // Takes the keyboard, with the caret at the end; gives it up.
  void Activate();
  void Deactivate();
  // In characters. Setting it drops the selection.
  int CaretPosition() const { return caret_; }
  void SetCaretPosition(int position) { MoveCaret(position, false); }
  void SelectAll();

  void OnPointerDown(const PointerEvent& event) override;
  void OnDrag(const PointerEvent& event) override;
  void OnKey(const KeyPress& press) override;
  void OnText(std::string_view text) override;
  void OnComposition(std::string_view text) override;
  void OnFocusLost() override;

  // In UTF-16 units; 0 for no limit.
  int characterLimit = 0;
  InputContent contentType = InputContent::Any;
  bool multiline = false;
  Validator validator;

  Event<std::string> onValueChanged;
  // When it loses the keyboard, for whatever reason.
  Event<std::string> onEndEdit;
  // On Return, before onEndEdit.
  Event<std::string> onSubmit;

 protected:
  void OnCreate() override;
  void OnDisable() override;
  void LateUpdate() override;

 private:
  void OnShortcut(Key key);
  void Submit();
  bool Accepts(char32_t character) const;
  std::u32string Fitted(std::u32string added) const;
  void Erase(int towards);
  bool EraseSelection();
  void MoveCaret(int position, bool extendSelection);
  void MoveLine(int direction, bool extendSelection);
  void Changed();
  int PositionAt(Vec2 local) const;
  std::u32string Shown() const;
  int ShownOffset(int position) const;
  void Redraw();
  void KeepInView(const Rect& caret);

  Handle<Text> label_;
  Handle<Text> placeholder_;
  Handle<Node> focusMark_;
  Color selectionColor_ = Color{0.2f, 0.6f, 1, 0.35f};

  class Marks;
  Handle<Marks> marks_;
  std::u32string text_;
  std::u32string composition_;
  int caret_ = 0;
  bool suggested_ = false;
  // The other end of the selection.
  int anchor_ = 0;
  double caretMovedAt_ = 0;
};

}  // namespace kest
