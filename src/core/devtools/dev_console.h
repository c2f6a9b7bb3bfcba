#pragma once

#include <functional>

#include "engine/input/pointer.h"
#include "engine/scene/component.h"
#include "engine/text/date_time.h"

namespace kest {

class InputField;
class KeConsoleData;
class Text;
template <class T>
class KeConsoleBuffer;

// Hands the drags over its node to whoever listens.
class KeDragTrigger : public Component, public DragHandler {
  KEST_COMPONENT;

 public:
  void OnDrag(const PointerEvent& event) override {
    if (onDrag) onDrag(event);
  }

  std::function<void(const PointerEvent&)> onDrag;
};

// The console's window: the lines of the current console, a command line with the last two commands under it, and
// scrolling by keys and drags. A tap in the upper half closes it; the back key asks to close it.
class KeDevConsole : public Component, public DragHandler, public ClickHandler {
  KEST_COMPONENT;

 public:
  void SetFocus();
  void OnCommandEntered();
  void OnClose();
  void UpdateView();
  void UpdateHistoryView();
  // The oldest lines at the top.
  void ResetScroll();
  void ScrollUp(int lineCount);
  void ScrollDown(int lineCount);
  void PageUp();
  void PageDown();
  void UpFromHistory(bool getFocus);
  void DownFromHistory(bool getFocus);

  void OnDragInput(const PointerEvent& event);
  void OnDrag(const PointerEvent& event) override;
  void OnPointerClick(const PointerEvent& event) override;

  int LineCount() const { return KeConsoleLines.Count(); }

 protected:
  void Start() override;
  void OnEnable() override;
  void Update() override;

 private:
  Handle<Text> TextAt(std::string_view path) const;
  KeConsoleData& Current() const;
  int ConsoleLineCount() const;

  Handle<InputField> commandLine;
  Handle<Node> trInputDrag;
  List<Handle<Text>> KeConsoleLines;
  List<Handle<Text>> historyLines;
  int historyIndex = -1;
  DateTime lastUpdatedAt = DateTime::MinValue();
  float lineHeight = 0;
  bool started = false;
};

}  // namespace kest
