#include "core/devtools/dev_console.h"

#include "core/devtools/console.h"
#include "engine/input/input.h"
#include "engine/render/display.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "engine/text/format.h"
#include "engine/text/strings.h"
#include "engine/widgets/input_field.h"

namespace kest {
namespace {

// What the command line and its history take of the frame.
constexpr float kInputHeight = 110;
constexpr float kLongestTap = 20;
constexpr float kDragStep = 0.125f;

}  // namespace

KEST_REGISTER(KeDragTrigger, Component) {}
KEST_REGISTER(KeDevConsole, Component) {
  KEST_FIELDS(commandLine, trInputDrag);
  KEST_HANDLERS(OnCommandEntered, OnClose, ResetScroll, PageUp, PageDown);
}

Handle<Text> KeDevConsole::TextAt(std::string_view path) const {
  const Handle<Node> node = GetNode()->Find(path);
  return node ? node->Get<Text>() : nullptr;
}

KeConsoleData& KeDevConsole::Current() const { return KeConsoleManager::Instance().GetConsole(); }
int KeDevConsole::ConsoleLineCount() const { return Current().Buffer().GetCount(); }

void KeDevConsole::Start() {
  if (const Handle<KeDragTrigger> trigger = trInputDrag ? trInputDrag->GetOrAdd<KeDragTrigger>() : nullptr) {
    trigger->onDrag = [self = Handle<KeDevConsole>(this)](const PointerEvent& event) {
      if (self) self->OnDragInput(event);
    };
  }

  const Handle<Node> lines = GetNode()->Find("Vpt/Lines");
  const Handle<Node> first = lines ? lines->Find("0") : nullptr;
  const Handle<Node> frame = GetNode()->Find("Vpt/Frame");
  lineHeight = first ? first->Size().y : 0;
  const float usable = frame ? frame->Size().y - kInputHeight : 0;
  if (first && lineHeight > 0 && lineHeight < usable) {
    KeConsoleLines.push_back(first->Get<Text>());
    while ((KeConsoleLines.Count() + 1) * lineHeight < usable) {
      const Handle<Node> copy = first->Clone(lines);
      copy->SetName(std::to_string(KeConsoleLines.Count()));
      KeConsoleLines.push_back(copy->Get<Text>());
    }
  }

  historyLines = {TextAt("Vpt/Input/History/0"), TextAt("Vpt/Input/History/1")};
  started = true;
  SetFocus();
  if (KeConsoleManager::Instance().GetConsole(0).Buffer().GetCount() == 0) {
    KeConsoleManager::Instance().ExecuteCommand("help");
  }
  UpdateView();
  UpdateHistoryView();
  SetFocus();
}

void KeDevConsole::OnEnable() {
  if (started) SetFocus();
}

void KeDevConsole::SetFocus() {
  if (!commandLine) return;
  commandLine->Activate();
  commandLine->SetCaretPosition(static_cast<int>(ToUtf32(commandLine->GetText()).size()));
}

void KeDevConsole::OnClose() {
  if (commandLine) commandLine->Deactivate();
}

void KeDevConsole::OnCommandEntered() {
  if (!commandLine) return;
  const std::string input = commandLine->GetText();
  if (input.empty()) return;
  // The echo goes straight into the lines: it counts as no new message.
  KeConsoleManager& console = KeConsoleManager::Instance();
  console.GetConsole(0).Buffer().Add(
      {DateTime::Now(), Format("<color=#FF9900>></color> <color=#FFCC33>{0}</color>", input)});
  console.CommandHistory().Add(input);
  console.ExecuteCommand(input);
  SetFocus();
  commandLine->SetText("");
  UpdateView();
  UpdateHistoryView();
}

void KeDevConsole::UpdateView() {
  KeConsoleData& current = Current();
  const auto shown = [&](const KeConsoleMessage& line) {
    const std::string text = line.message.value_or("");
    if (!current.ShowTime()) return text;
    return Format("{0:D2}:{1:D2}:{2:D2}| {3}", line.time.Hour(), line.time.Minute(), line.time.Second(), text);
  };
  const int lines = KeConsoleLines.Count();
  const int count = ConsoleLineCount();
  for (int i = 0; i < lines; ++i) {
    if (!KeConsoleLines[i]) continue;
    if (count < lines) {
      KeConsoleLines[i]->SetText(i < count ? shown(current.Buffer().Peek(count - 1 - i)) : "");
    } else {
      KeConsoleLines[i]->SetText(shown(current.Buffer().Peek(lines - 1 - i + current.StartLine)));
    }
  }
  lastUpdatedAt = current.UpdatedAt;
}

void KeDevConsole::UpdateHistoryView() {
  const KeConsoleBuffer<std::string>& history = KeConsoleManager::Instance().CommandHistory();
  for (int i = 0; i < historyLines.Count(); ++i) {
    if (historyLines[i]) historyLines[i]->SetText(history.Peek(i));
  }
  historyIndex = -1;
}

void KeDevConsole::ResetScroll() {
  const int count = ConsoleLineCount(), lines = LineCount();
  Current().StartLine = count > lines ? count - lines : 0;
}

void KeDevConsole::ScrollUp(int lineCount) {
  KeConsoleData& current = Current();
  const int count = ConsoleLineCount(), lines = LineCount();
  if (count < lines + current.StartLine + 1) return;
  current.StartLine = std::min(current.StartLine + lineCount, count - lines);
  UpdateView();
}

void KeDevConsole::ScrollDown(int lineCount) {
  KeConsoleData& current = Current();
  if (current.StartLine <= 0) return;
  current.StartLine = std::max(current.StartLine - lineCount, 0);
  UpdateView();
}

void KeDevConsole::PageUp() {
  KeConsoleData& current = Current();
  const int count = ConsoleLineCount(), lines = LineCount();
  if (count >= current.StartLine + 2 * lines) {
    current.StartLine += lines;
  } else if (count >= current.StartLine + lines + 1) {
    current.StartLine = count - lines;
  } else {
    return;
  }
  UpdateView();
}

void KeDevConsole::PageDown() {
  KeConsoleData& current = Current();
  if (current.StartLine <= 0) return;
  current.StartLine = current.StartLine > LineCount() ? current.StartLine - LineCount() : 0;
  UpdateView();
}

void KeDevConsole::UpFromHistory(bool getFocus) {
  const KeConsoleBuffer<std::string>& history = KeConsoleManager::Instance().CommandHistory();
  const int count = history.GetCount();
  if (count == 0 || historyIndex >= count) return;
  ++historyIndex;
  if (commandLine) commandLine->SetText(history.Peek(historyIndex));
  if (getFocus) SetFocus();
}

void KeDevConsole::DownFromHistory(bool getFocus) {
  if (historyIndex <= 0) return;
  --historyIndex;
  if (commandLine) commandLine->SetText(KeConsoleManager::Instance().CommandHistory().Peek(historyIndex));
  if (getFocus) SetFocus();
}

void KeDevConsole::OnDragInput(const PointerEvent& event) {
  if (event.delta.y > lineHeight * kDragStep) {
    DownFromHistory(false);
  } else if (event.delta.y < -lineHeight * kDragStep) {
    UpFromHistory(false);
  }
}

// At least a line for each step of the finger.
void KeDevConsole::OnDrag(const PointerEvent& event) {
  if (lineHeight <= 0) return;
  if (event.delta.y > 0) {
    ScrollDown(static_cast<int>((event.delta.y + lineHeight) / lineHeight));
  } else if (event.delta.y < 0) {
    ScrollUp(static_cast<int>((lineHeight - event.delta.y) / lineHeight));
  }
}

void KeDevConsole::OnPointerClick(const PointerEvent& event) {
  const bool isTap = (event.position - event.pressPosition).Length() < kLongestTap;
  if (isTap && event.position.y > static_cast<int>(kCanvasSize.y) / 2) KeConsoleManager::Instance().Close();
}

void KeDevConsole::Update() {
  using Input::WasKeyPressed;
  if (WasKeyPressed(Key::PageUp)) return PageUp();
  if (WasKeyPressed(Key::PageDown)) return PageDown();
  if (WasKeyPressed(Key::Up)) return UpFromHistory(false);
  if (WasKeyPressed(Key::Down)) return DownFromHistory(false);
  if (WasKeyPressed(Key::Return)) {
    if (commandLine && !commandLine->IsFocused()) SetFocus();
    return;
  }
  if (WasKeyPressed(Key::Escape)) return KeConsoleManager::Instance().Exit();
  if (Current().UpdatedAt != lastUpdatedAt) UpdateView();
}

}  // namespace kest
