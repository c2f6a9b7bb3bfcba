#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/devtools/console_buffer.h"
#include "engine/async/task.h"
#include "engine/base/enum.h"
#include "engine/scene/object.h"
#include "engine/text/date_time.h"

namespace kest {

class Blackboard;
class Node;

// A line of a console, as it was written: it may hold colour tags.
struct KeConsoleMessage {
  DateTime time = DateTime::MinValue();
  std::optional<std::string> message;
};

// One console: its lines, and where its window is scrolled to.
class KeConsoleData {
 public:
  KeConsoleData(std::string name, int lineLimit, bool showTime);

  const std::string& Name() const { return name; }
  KeConsoleBuffer<KeConsoleMessage>& Buffer() { return buffer; }
  bool ShowTime() const { return showTime; }
  void Clear();

  // How many of the newest lines are hidden below the window's view.
  int StartLine = 0;
  // When it was last written to or cleared: the window redraws when this changes.
  DateTime UpdatedAt = DateTime::MinValue();
  int ErrorCount = 0;
  int WarningCount = 0;

 private:
  std::string name;
  KeConsoleBuffer<KeConsoleMessage> buffer;
  bool showTime;
};

enum class CommandCategory { Console, Dev, ApiServer, Query };
KEST_ENUM(CommandCategory, Console, Dev, ApiServer, Query);
enum class EConsoleCommandResult { SyntexError, Succeed, InvalidParams, ProposedConditions };
KEST_ENUM(EConsoleCommandResult, SyntexError, Succeed, InvalidParams, ProposedConditions);

// The parameters after a command word. With a blackboard each is evaluated as an expression first. A getter throws on
// a text that does not parse; beyond the last parameter it gives false, "", or 0.
class KeCommandParam {
 public:
  KeCommandParam(std::string_view paramExpr, Blackboard* blackboard);
  KeCommandParam(std::vector<std::string> paramExprs, Blackboard* blackboard);

  int Count() const { return rawParameters ? static_cast<int>(rawParameters->size()) : 0; }
  bool GetBool(int index) const;
  std::string GetString(int index) const;
  int GetInt(int index) const;
  std::int64_t GetLong(int index) const;
  float GetFloat(int index) const;

 private:
  std::optional<std::string> Raw(int index) const;

  Blackboard* blackboard;
  std::optional<std::vector<std::string>> rawParameters;
};

// What a console command says of itself. A command also implements one of the two below.
class IConsoleManifest {
 public:
  virtual ~IConsoleManifest() = default;
  virtual CommandCategory GetCategory() const = 0;
  virtual std::string GetCommand() const = 0;
  virtual std::string GetDescription() const = 0;
  // Null for none.
  virtual std::optional<std::vector<std::string>> GetUsage() const = 0;
};
class IConsoleCommand {
 public:
  virtual ~IConsoleCommand() = default;
  virtual EConsoleCommandResult Execute(const KeCommandParam& param) = 0;
};
class IConsoleCommandAsync {
 public:
  virtual ~IConsoleCommandAsync() = default;
  virtual Task<EConsoleCommandResult> ExecuteAsync(KeCommandParam param) = 0;
};

// Finds the command that a typed word comes closest to, and runs it.
class KeConsoleExecutor {
 public:
  struct CandidateCommand {
    double score;
    IConsoleManifest* command;
  };

  void Reset() { commands.clear(); }
  void Add(std::unique_ptr<IConsoleManifest> command) { commands.push_back(std::move(command)); }
  // Lower case, without spaces.
  static std::string ConvertString(std::string_view source);
  Task<> Execute(std::string commandLine);
  // Null when none comes close enough.
  IConsoleManifest* FindBestCommand(std::string_view commandString) const;
  void PrintUsage(const IConsoleManifest& command) const;
  void PrintUsage(std::string_view commandText) const;
  void PrintHelp() const;

 private:
  std::vector<std::unique_ptr<IConsoleManifest>> commands;
};

// The developer console of the whole process: its consoles, the history of typed lines, the commands, and its
// window. Nothing in the game opens the window.
class KeConsoleManager {
 public:
  static constexpr int kLineLimit = 500;
  static constexpr int kHistoryLimit = 100;

  static KeConsoleManager& Instance();
  // A command class makes itself known before the console is first used: `RegisterCommand([] { return ...; })`.
  static void RegisterCommand(std::function<std::unique_ptr<IConsoleManifest>()> make);

  void Log(int index, std::string_view text);
  void LogWarning(int index, std::string_view text);
  void LogError(int index, std::string_view text);
  KeConsoleData& GetConsole(int index) { return ConsoleBuffers.at(index); }
  KeConsoleData& GetConsole() { return GetConsole(ConsoleIndex); }
  void Clear(int index) { GetConsole(index).Clear(); }
  KeConsoleBuffer<std::string>& CommandHistory() { return commandHistory; }

  void Open();
  bool IsOpened() const;
  // Destroys the window: it is not pooled.
  void Close();
  // The window asks to be closed; the back key's handling does it.
  void Exit() { reqExit = true; }
  bool HasToExit() const { return reqExit; }

  void ExecuteCommand(std::string command);
  void PrintUsage(std::string_view command) const { consoleExecutor.PrintUsage(command); }
  void PrintHelp() const { consoleExecutor.PrintHelp(); }
  // Splits at the delimiters outside quoted parts. A run of delimiters gives no empty token, but a final one does.
  static std::vector<std::string> ParseText(std::string_view line, std::string_view delimiters, char textQualifier);

  std::vector<KeConsoleData> ConsoleBuffers;
  int ConsoleIndex = 0;

 private:
  KeConsoleManager();

  Handle<Node> KeConsoleUI;
  KeConsoleExecutor consoleExecutor;
  KeConsoleBuffer<std::string> commandHistory{kHistoryLimit, ""};
  bool reqExit = false;
};

// Writes to the first console.
namespace KeConsole {

void Log(std::string_view text);
void LogWarning(std::string_view text);
void LogError(std::string_view text);

}  // namespace KeConsole
}  // namespace kest
