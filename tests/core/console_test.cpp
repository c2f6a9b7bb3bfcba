/*
 * Exercises the developer console from its storage up to its window: the ring buffer of messages,
 * the splitting of typed lines, the matching and running of commands, and the paging, history and
 * taps on screen. Much of it goes through the one KeConsoleManager of the process, where console 0
 * receives what is logged and what commands answer. Tests that read it call ClearConsole first and
 * get the messages back with Lines. ConsoleCommandsTest has an executor of its own with made-up
 * commands, whose failures still land in console 0.
 */
#include <gmock/gmock.h>

#include "core/devtools/console.h"
#include "core/devtools/dev_console.h"
#include "engine/async/wait.h"
#include "engine/input/input.h"
#include "engine/render/text.h"
#include "engine/widgets/input_field.h"
#include "support/window_test.h"

namespace kest {
namespace {

using testing::ElementsAre;
using testing::ElementsAreArray;

// The console is the process's, and other tests write to it too: each test that reads it starts from an empty one.
void ClearConsole() {
  KeConsoleManager& console = KeConsoleManager::Instance();
  for (KeConsoleData& each : console.ConsoleBuffers) each.Clear();
  // The history is kept apart from the message buffers, and the arrow key test depends on which
  // entries it holds.
  console.CommandHistory().Clear();
  console.ConsoleIndex = 0;
}

// Peek(0) is the newest message, so counting down gives the oldest first. The argument is the
// index to stop at: with three messages, Lines(1) returns the two older ones. A message without
// text becomes (null).
std::vector<std::string> Lines(int newest = 0) {
  KeConsoleBuffer<KeConsoleMessage>& buffer = KeConsoleManager::Instance().GetConsole(0).Buffer();
  std::vector<std::string> lines;
  for (int i = buffer.GetCount() - 1; i >= newest; --i) lines.push_back(buffer.Peek(i).message.value_or("(null)"));
  return lines;
}

TEST(ConsoleBufferTest, KeepsTheNewestAndForgetsTheOldest) {
  // Room for three; the dash is what Peek and Pop give back when there is nothing at the place
  // asked for.
  KeConsoleBuffer<std::string> buffer(3, "-");
  EXPECT_EQ(buffer.Pop(), "-");
  // Four lines into three slots: d overwrites a, which leaves d, b, c in slots 0 to 2.
  for (const char* line : {"a", "b", "c", "d"}) buffer.Add(line);
  EXPECT_EQ(buffer.GetCount(), 3);
  EXPECT_EQ(buffer.Peek(0), "d");
  EXPECT_EQ(buffer.Peek(2), "b");
  EXPECT_EQ(buffer.Peek(3), "-");

  // "d" sits in slot 0 of a ring that has wrapped: what is left goes on from the last slot.
  EXPECT_EQ(buffer.Pop(), "d");
  EXPECT_EQ(buffer.Peek(0), "c");
  EXPECT_EQ(buffer.GetCount(), 2);
  // e takes the slot that d gave up, so b and c survive the addition.
  buffer.Add("e");
  EXPECT_EQ(buffer.Peek(0), "e");
  EXPECT_EQ(buffer.Peek(2), "b");

  buffer.Clear();
  EXPECT_EQ(buffer.GetCount(), 0);
  EXPECT_EQ(buffer.Peek(0), "-");
  // After a Clear the ring must fill and empty again like a new one.
  buffer.Add("f");
  EXPECT_EQ(buffer.Peek(0), "f");
  EXPECT_EQ(buffer.Pop(), "f");
  EXPECT_EQ(buffer.GetCount(), 0);
}

TEST(ConsoleTest, SplitsLinesAsTyped) {
  // Either a space or a comma separates, and a run of commas counts as one. A separator at the
  // very end leaves an empty last token, while an empty line has no token at all. Quotes group
  // words at the start of a token; in the middle of one they are ordinary characters.
  const struct {
    std::string_view line;
    std::vector<std::string> tokens;
  } cases[] = {
      {"say \"a b\",c", {"say", "a b", "c"}},
      {"help ", {"help", ""}},
      {"x\"\"y", {"x\"\"y"}},
      {"a,,b", {"a", "b"}},
      {"a,", {"a", ""}},
      {"", {}},
  };
  for (const auto& [line, tokens] : cases) {
    EXPECT_THAT(KeConsoleManager::ParseText(line, ", ", '"'), ElementsAreArray(tokens)) << line;
  }
}

TEST(ConsoleTest, WithoutCommandsEveryLineIsUnknown) {
  ClearConsole();
  KeConsoleManager& console = KeConsoleManager::Instance();
  // The empty line is passed over in silence, so four lines make three errors.
  for (const char* line : {"help", "Help", "anything at all", ""}) console.ExecuteCommand(line);
  EXPECT_THAT(Lines(), ElementsAre("Command not found.", "Command not found.", "Command not found."));
  EXPECT_EQ(console.GetConsole(0).ErrorCount, 3);

  // Also sets the counts back to zero, which is why one error is expected at the end and not four.
  console.Clear(0);
  console.PrintHelp();
  // Usage for an unknown command prints nothing; both lines expected next come from PrintHelp.
  console.PrintUsage("help");
  EXPECT_THAT(Lines(), ElementsAre("[EOL]",
                                   "<color=#CCCCCC>If you are curious about command usage, "
                                   "<color=#FFFFFF>Help <command></color></color>"));

  console.LogWarning(0, "<color=#FF9900>careful</color>");
  console.LogError(0, "broken");
  EXPECT_EQ(Lines(0).back(), "broken");
  EXPECT_EQ(console.GetConsole(0).Buffer().Peek(1).message, "<color=#FF9900>careful</color>");
  EXPECT_EQ(console.GetConsole(0).WarningCount, 1);
  EXPECT_EQ(console.GetConsole(0).ErrorCount, 1);
}

// A command whose answer the test chooses.
class Command : public IConsoleManifest, public IConsoleCommand {
 public:
  Command(std::string word, EConsoleCommandResult result, CommandCategory category = CommandCategory::Dev)
      : word(std::move(word)), result(result), category(category) {}

  CommandCategory GetCategory() const override { return category; }
  std::string GetCommand() const override { return word; }
  std::string GetDescription() const override { return "does " + word; }
  std::optional<std::vector<std::string>> GetUsage() const override {
    return std::vector<std::string>{word + " <count>"};
  }
  EConsoleCommandResult Execute(const KeCommandParam& param) override {
    // GetInt throws on text that is no number, and heard then keeps its old value. The count is
    // checked first so that a bare command still gives its chosen result.
    if (param.Count() > 0) heard = param.GetInt(0);
    return result;
  }

  std::string word;
  EConsoleCommandResult result;
  CommandCategory category;
  int heard = -1;
};

class Later : public IConsoleManifest, public IConsoleCommandAsync {
 public:
  CommandCategory GetCategory() const override { return CommandCategory::Query; }
  std::string GetCommand() const override { return "later"; }
  std::string GetDescription() const override { return "answers a frame later"; }
  // With no usage to show, a failure is explained by the name and description alone.
  std::optional<std::vector<std::string>> GetUsage() const override { return std::nullopt; }
  Task<EConsoleCommandResult> ExecuteAsync(KeCommandParam) override {
    // Suspends for a frame, so the executor has no answer yet when Execute returns.
    co_await NextFrame();
    co_return EConsoleCommandResult::ProposedConditions;
  }
};

class ConsoleCommandsTest : public test::UiTest {
 protected:
  ConsoleCommandsTest() {
    ClearConsole();
    auto spawn = std::make_unique<Command>("spawn", EConsoleCommandResult::Succeed);
    // Taken before the move, since the executor owns the command afterwards; the pointer holds as
    // long as the executor keeps it.
    spawned = spawn.get();
    executor.Add(std::move(spawn));
    executor.Add(std::make_unique<Command>("spawnall", EConsoleCommandResult::InvalidParams, CommandCategory::Console));
    executor.Add(std::make_unique<Command>("zzz", EConsoleCommandResult::SyntexError));
    executor.Add(std::make_unique<Later>());
  }

  KeConsoleExecutor executor;
  Command* spawned;
};

TEST_F(ConsoleCommandsTest, TheClosestCommandRunsAndItsFailuresAreExplained) {
  EXPECT_EQ(executor.FindBestCommand("spawn"), spawned);
  // Neither a capital letter nor two swapped letters keep the command from being found.
  EXPECT_EQ(executor.FindBestCommand("Spwan"), spawned);
  EXPECT_EQ(executor.FindBestCommand("quit"), nullptr);
  // "abc" against "abd" is exactly 0.7 and still counts.
  KeConsoleExecutor edge;
  edge.Add(std::make_unique<Command>("abd", EConsoleCommandResult::Succeed));
  EXPECT_NE(edge.FindBestCommand("abc"), nullptr);

  executor.Execute("SPAWN 7");
  EXPECT_EQ(spawned->heard, 7);
  EXPECT_THAT(Lines(), ElementsAre());

  // Each of these failures gives four lines: the reason, the command with its description, the
  // Usage heading and the usage. The third reason is the exception from GetInt, which the executor
  // catches and prints in place of a result.
  executor.Execute("spawnall 1");
  executor.Execute("zzz");
  executor.Execute("spawn seven");
  EXPECT_THAT(Lines(), ElementsAre("Invalid Parameter.", "spawnall - does spawnall ",
                                   "Usage:", "  <color=#FF8F00>></color> spawnall <count>", "Syntax Error.",
                                   "zzz - does zzz ", "Usage:", "  <color=#FF8F00>></color> zzz <count>",
                                   testing::StartsWith("Error: invalid_argument"), "spawn - does spawn ",
                                   "Usage:", "  <color=#FF8F00>></color> spawn <count>"));

  KeConsoleManager::Instance().Clear(0);
  executor.Execute("later");
  EXPECT_THAT(Lines(), ElementsAre());
  // The answer arrives with this frame, and ProposedConditions is shown as a plain Error.
  Frame();
  EXPECT_THAT(Lines(), ElementsAre("Error.", "later - answers a frame later "));

  KeConsoleManager::Instance().Clear(0);
  // Commands are listed by category and not in the order added: spawnall was added second but
  // leads the list, under Console.
  executor.PrintHelp();
  EXPECT_THAT(Lines(),
              ElementsAre("<color=#FFCC00>== Console ==</color>", "   spawnall <color=#B0B0B0>- does spawnall</color>",
                          "<color=#FFCC00>== Dev ==</color>", "   spawn <color=#B0B0B0>- does spawn</color>",
                          "   zzz <color=#B0B0B0>- does zzz</color>", "<color=#FFCC00>== Query ==</color>",
                          "   later <color=#B0B0B0>- answers a frame later</color>", "[EOL]",
                          testing::StartsWith("<color=#CCCCCC>If you are curious")));
}

TEST(CommandParamTest, ReadsEachParameterByItsType) {
  // Spaces around a value do not count, and quotes keep two words together. The last number is too
  // large for 32 bits, so it is read with GetLong.
  const KeCommandParam param(" 12 , true, \"two words\", 2.5, 9000000000", nullptr);
  EXPECT_EQ(param.Count(), 5);
  EXPECT_EQ(param.GetInt(0), 12);
  EXPECT_TRUE(param.GetBool(1));
  EXPECT_EQ(param.GetString(2), "two words");
  EXPECT_EQ(param.GetFloat(3), 2.5f);
  EXPECT_EQ(param.GetLong(4), 9000000000);
  // Past the last parameter the getters return 0, an empty text or false. A parameter that is
  // there but does not fit the type throws instead.
  EXPECT_EQ(param.GetInt(5), 0);
  EXPECT_EQ(param.GetString(9), "");
  EXPECT_FALSE(param.GetBool(7));
  EXPECT_THROW(param.GetInt(1), std::invalid_argument);
  EXPECT_EQ(KeCommandParam("", nullptr).Count(), 0);
}

class ConsoleWindowTest : public test::WindowTest {
 protected:
  ConsoleWindowTest() { ClearConsole(); }

  Handle<KeDevConsole> Open() {
    KeConsoleManager::Instance().Open();
    Frame();
    Frame();
    return Visible("DevConsole")->Get<KeDevConsole>();
  }
  // Returned by reference, so a test can put StartLine where it wants it.
  static KeConsoleData& Cmd() { return KeConsoleManager::Instance().GetConsole(0); }
};

TEST_F(ConsoleWindowTest, TypedLinesAreEchoedAnsweredAndRemembered) {
  const Handle<KeDevConsole> window = Open();
  ASSERT_TRUE(window);
  // The first opening asks for help, which no command gives.
  EXPECT_THAT(Texts(), testing::Contains("Command not found."));
  EXPECT_GT(window->LineCount(), 20);

  Type("spawn 3\n");
  Type("help\n");
  // The opening's help has an answer but no echo, while each typed line has both: 1 + 2 + 2 = 5
  // lines.
  EXPECT_THAT(Lines(), ElementsAre("Command not found.", "<color=#FF9900>></color> <color=#FFCC33>spawn 3</color>",
                                   "Command not found.", "<color=#FF9900>></color> <color=#FFCC33>help</color>",
                                   "Command not found."));
  const std::vector<std::string> shown = Texts();
  EXPECT_THAT(shown, testing::Contains("> spawn 3"));
  // The two most recent commands, newest first, under the command line.
  EXPECT_THAT(std::vector(shown.end() - 2, shown.end()), ElementsAre("help", "spawn 3"));

  // The arrow keys step back through what was typed, then to an empty line.
  const auto field = [&] { return Visible("Command")->Get<InputField>()->GetText(); };
  // Nothing has been recalled yet, so there is no newer entry to step to and the line stays empty.
  window->DownFromHistory(false);
  EXPECT_EQ(field(), "");
  // Two entries, then the empty line past the oldest, where a further press stays.
  for (const char* expected : {"help", "spawn 3", "", ""}) {
    Send({.kind = InputEvent::Kind::KeyDown, .press = {Key::Up}});
    Send({.kind = InputEvent::Kind::KeyUp, .press = {Key::Up}});
    EXPECT_EQ(field(), expected);
  }
  // One step down from beyond the oldest entry lands on the oldest.
  window->DownFromHistory(false);
  EXPECT_EQ(field(), "spawn 3");

  // The back key closes the console first, and the window goes for good.
  Back();
  EXPECT_FALSE(KeConsoleManager::Instance().IsOpened());
  EXPECT_FALSE(KeConsoleManager::Instance().HasToExit());
  EXPECT_FALSE(Visible("DevConsole"));
  Frame();

  // What was written stays for the next opening.
  Open();
  EXPECT_THAT(Texts(), testing::Contains("> help"));
}

TEST_F(ConsoleWindowTest, PagesAndDragsThroughALongConsole) {
  for (int i = 0; i < 600; ++i) KeConsoleManager::Instance().Log(0, "line " + std::to_string(i));
  const Handle<KeDevConsole> window = Open();
  const int view = window->LineCount();
  EXPECT_THAT(Texts(), testing::Contains("line 599"));
  EXPECT_THAT(Texts(), testing::Not(testing::Contains("line 100")));
  EXPECT_EQ(Cmd().Buffer().GetCount(), 500);

  window->PageUp();
  // StartLine counts back from the newest line. With a view of 40, say, one page makes it 40 and
  // the newest line shown is 599 - 40 = 559.
  EXPECT_EQ(Cmd().StartLine, view);
  EXPECT_THAT(Texts(), testing::Contains("line " + std::to_string(599 - view)));
  // Ten lines short of the top, so a whole page would go too far and is cut at 500 - view. With a
  // view of 40 that is from 450 to 460, not 490.
  Cmd().StartLine = 500 - view - 10;
  window->PageUp();
  EXPECT_EQ(Cmd().StartLine, 500 - view);
  window->PageUp();
  EXPECT_EQ(Cmd().StartLine, 500 - view);
  EXPECT_THAT(Texts(), testing::Contains("line 100"));
  window->ScrollUp(5);
  EXPECT_EQ(Cmd().StartLine, 500 - view);

  window->PageDown();
  EXPECT_EQ(Cmd().StartLine, 500 - 2 * view);
  // Dragging down brings older lines back down; at least a line for each step.
  Drag("DevConsole/Vpt/Lines", {0, -100});
  EXPECT_GT(Cmd().StartLine, 500 - 2 * view);
  // Less than a page from the newest line: paging down must stop at 0 and not go negative.
  Cmd().StartLine = 3;
  window->PageDown();
  EXPECT_EQ(Cmd().StartLine, 0);
  window->ScrollDown(1);
  EXPECT_EQ(Cmd().StartLine, 0);

  // A press and release far apart is no tap, nor is a tap on the lower half.
  Drag("DevConsole/Vpt/Lines", {0, 40});
  PointerDown({360, 100});
  PointerUp();
  EXPECT_TRUE(KeConsoleManager::Instance().IsOpened());
  // Heights count from the bottom, so 100 is in the lower half and 1000 in the upper one, where a
  // tap closes the console.
  PointerDown({360, 1000});
  PointerUp();
  EXPECT_FALSE(KeConsoleManager::Instance().IsOpened());
}

TEST_F(ConsoleWindowTest, AShortConsoleFillsTheViewFromTheTop) {
  KeConsoleManager::Instance().Log(0, "first");
  KeConsoleManager::Instance().Log(0, "second");
  ASSERT_TRUE(Open());
  // The rows are named by their place from the top, and those beyond the last message are empty.
  const Handle<Node> lines = Visible("DevConsole/Vpt/Lines");
  EXPECT_EQ(lines->Find("0")->Get<Text>()->GetText(), "first");
  EXPECT_EQ(lines->Find("1")->Get<Text>()->GetText(), "second");
  EXPECT_EQ(lines->Find("2")->Get<Text>()->GetText(), "");
  // Page Up and Escape together only page.
  Input::Post({.kind = InputEvent::Kind::KeyDown, .press = {Key::PageUp}});
  // Posted before the one Frame below, so the window meets both keys together.
  Input::Post({.kind = InputEvent::Kind::KeyDown, .press = {Key::Escape}});
  Frame();
  EXPECT_FALSE(KeConsoleManager::Instance().HasToExit());
  KeConsoleManager::Instance().Log(0, "third");
  // A line logged while the window is open appears with the next frame, without reopening.
  Frame();
  EXPECT_EQ(lines->Find("2")->Get<Text>()->GetText(), "third");
}

}  // namespace
}  // namespace kest
