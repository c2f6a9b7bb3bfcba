#include "core/devtools/console.h"

#include <algorithm>

#include "assets/asset_manager.h"
#include "core/devtools/text_distance.h"
#include "engine/base/errors.h"
#include "engine/scene/node.h"
#include "engine/text/format.h"
#include "engine/text/strings.h"
#include "tables/blackboard/blackboard.h"

namespace kest {
namespace {

constexpr std::string_view kWindowPath = "Prefabs/DevConsole";
constexpr std::string_view kDelimiters = ", ";
constexpr char kQualifier = '"';
// A score must reach 0.7 as a float would hold it.
constexpr double kLeastScore = static_cast<double>(0.7f);
constexpr std::array kCategories{CommandCategory::Console, CommandCategory::Dev, CommandCategory::ApiServer,
                                 CommandCategory::Query};

std::vector<std::function<std::unique_ptr<IConsoleManifest>()>>& Registry() {
  static std::vector<std::function<std::unique_ptr<IConsoleManifest>()>> registry;
  return registry;
}

void WriteLine(std::string_view text) { KeConsoleManager::Instance().Log(0, text); }
void WriteError(std::string_view text) { KeConsoleManager::Instance().LogError(0, text); }

template <class T>
T Parsed(const std::optional<T>& value, std::string_view text) {
  if (!value) throw std::invalid_argument(Format("\"{0}\" is not in the right form", text));
  return *value;
}

}  // namespace

KeConsoleData::KeConsoleData(std::string name, int lineLimit, bool showTime)
    : name(std::move(name)), buffer(lineLimit, KeConsoleMessage{}), showTime(showTime) {}

void KeConsoleData::Clear() {
  buffer.Clear();
  StartLine = 0;
  UpdatedAt = DateTime::Now();
  ErrorCount = 0;
  WarningCount = 0;
}

KeCommandParam::KeCommandParam(std::string_view paramExpr, Blackboard* blackboard) : blackboard(blackboard) {
  if (!paramExpr.empty()) rawParameters = KeConsoleManager::ParseText(paramExpr, kDelimiters, kQualifier);
}

KeCommandParam::KeCommandParam(std::vector<std::string> paramExprs, Blackboard* blackboard)
    : blackboard(blackboard), rawParameters(std::move(paramExprs)) {}

std::optional<std::string> KeCommandParam::Raw(int index) const {
  if (index < 0 || index >= Count()) return std::nullopt;
  std::string text = Trim((*rawParameters)[index]);
  if (!blackboard) return text;
  const std::optional<std::string> value = blackboard->GetStringFromExpr(text);
  if (!value) throw std::invalid_argument(Format("\"{0}\" gives no text", text));
  return value;
}

bool KeCommandParam::GetBool(int index) const {
  const auto raw = Raw(index);
  return raw && Parsed(ParseBool(*raw), *raw);
}
std::string KeCommandParam::GetString(int index) const { return Raw(index).value_or(""); }
int KeCommandParam::GetInt(int index) const {
  const auto raw = Raw(index);
  return raw ? Parsed(ParseInt(*raw), *raw) : 0;
}
std::int64_t KeCommandParam::GetLong(int index) const {
  const auto raw = Raw(index);
  return raw ? Parsed(ParseInt64(*raw), *raw) : 0;
}
float KeCommandParam::GetFloat(int index) const {
  const auto raw = Raw(index);
  return raw ? Parsed(ParseFloat(*raw), *raw) : 0;
}

std::string KeConsoleExecutor::ConvertString(std::string_view source) {
  std::string converted = ToLower(source);
  std::erase(converted, ' ');
  return converted;
}

Task<> KeConsoleExecutor::Execute(std::string commandLine) {
  const std::vector<std::string> tokens = KeConsoleManager::ParseText(commandLine, kDelimiters, kQualifier);
  if (tokens.empty()) co_return;
  const KeCommandParam param(std::vector(tokens.begin() + 1, tokens.end()), nullptr);
  IConsoleManifest* const command = FindBestCommand(ConvertString(tokens.front()));
  if (!command) co_return WriteError("Command not found.");

  std::optional<EConsoleCommandResult> result;
  try {
    if (auto* const plain = dynamic_cast<IConsoleCommand*>(command)) {
      result = plain->Execute(param);
    } else if (auto* const async = dynamic_cast<IConsoleCommandAsync*>(command)) {
      result = co_await async->ExecuteAsync(param);
    }
  } catch (const Cancelled&) {
    throw;
  } catch (const std::exception& error) {
    WriteError(Format("Error: {0}: {1} - {2}", TypeName(typeid(error)), error.what(), error.what()));
    co_return PrintUsage(*command);
  }
  if (!result || *result == EConsoleCommandResult::Succeed) co_return;
  switch (*result) {
    case EConsoleCommandResult::SyntexError: WriteError("Syntax Error."); break;
    case EConsoleCommandResult::InvalidParams: WriteError("Invalid Parameter."); break;
    default: WriteError("Error."); break;
  }
  PrintUsage(*command);
}

IConsoleManifest* KeConsoleExecutor::FindBestCommand(std::string_view commandString) const {
  std::vector<CandidateCommand> candidates;
  const std::string typed = ToLower(commandString);
  for (const auto& command : commands) {
    const double score = JaroWinklerDistance::proximity(typed, ToLower(command->GetCommand()));
    if (score >= kLeastScore) candidates.push_back({score, command.get()});
  }
  if (candidates.empty()) return nullptr;
  // Scores closer than a hundredth are alike.
  std::ranges::sort(candidates, [](const CandidateCommand& a, const CandidateCommand& b) {
    return static_cast<int>(100 * b.score - 100 * a.score) < 0;
  });
  return candidates.front().command;
}

void KeConsoleExecutor::PrintUsage(const IConsoleManifest& command) const {
  WriteLine(Format("{0} - {1} ", command.GetCommand(), command.GetDescription()));
  const auto usage = command.GetUsage();
  if (!usage) return;
  WriteLine("Usage:");
  for (const std::string& line : *usage) WriteLine(Format("  <color=#FF8F00>></color> {0}", line));
}

void KeConsoleExecutor::PrintUsage(std::string_view commandText) const {
  const IConsoleManifest* command = FindBestCommand(commandText);
  if (!command) command = FindBestCommand("Help");
  if (command) PrintUsage(*command);
}

void KeConsoleExecutor::PrintHelp() const {
  for (const CommandCategory category : kCategories) {
    const auto inCategory = [&](const auto& command) { return command->GetCategory() == category; };
    if (std::ranges::none_of(commands, inCategory)) continue;
    WriteLine(Format("<color=#FFCC00>== {0} ==</color>", EnumName(category)));
    for (const auto& command : commands | std::views::filter(inCategory)) {
      WriteLine(Format("   {0} <color=#B0B0B0>- {1}</color>", command->GetCommand(), command->GetDescription()));
    }
  }
  WriteLine("[EOL]");
  WriteLine("<color=#CCCCCC>If you are curious about command usage, <color=#FFFFFF>Help <command></color></color>");
}

KeConsoleManager::KeConsoleManager() {
  ConsoleBuffers.emplace_back("Cmd", kLineLimit, false);
  for (const auto& make : Registry()) consoleExecutor.Add(make());
}

KeConsoleManager& KeConsoleManager::Instance() {
  [[clang::no_destroy]] static KeConsoleManager instance;
  return instance;
}

void KeConsoleManager::RegisterCommand(std::function<std::unique_ptr<IConsoleManifest>()> make) {
  Registry().push_back(std::move(make));
}

void KeConsoleManager::Log(int index, std::string_view text) {
  KeConsoleData& console = GetConsole(index);
  const DateTime now = DateTime::Now();
  console.Buffer().Add({now, std::string(text)});
  console.UpdatedAt = now;
}

void KeConsoleManager::LogWarning(int index, std::string_view text) {
  Log(index, text);
  ++GetConsole(index).WarningCount;
}

void KeConsoleManager::LogError(int index, std::string_view text) {
  Log(index, text);
  ++GetConsole(index).ErrorCount;
}

void KeConsoleManager::Open() {
  if (!KeConsoleUI) KeConsoleUI = KeAssetManager::Instance().GetAsset(EAssetType::UI, kWindowPath, nullptr);
  const Handle<Node> window = KeConsoleUI;
  if (window) window->SetActive(true);
}

bool KeConsoleManager::IsOpened() const {
  const Handle<Node> window = KeConsoleUI;
  return window && window->IsActive();
}

void KeConsoleManager::Close() {
  const Handle<Node> window = KeConsoleUI;
  if (!window) return;
  window->Destroy();
  reqExit = false;
  KeConsoleUI = nullptr;
}

void KeConsoleManager::ExecuteCommand(std::string command) { consoleExecutor.Execute(std::move(command)); }

std::vector<std::string> KeConsoleManager::ParseText(std::string_view line, std::string_view delimiters,
                                                     char textQualifier) {
  std::vector<std::string> tokens;
  if (line.empty()) return tokens;
  const auto isDelimiter = [&](std::size_t at) { return delimiters.find(line[at]) != std::string_view::npos; };
  bool inString = false;
  std::string token;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char letter = line[i];
    const bool afterDelimiter = i == 0 || isDelimiter(i - 1);
    const bool beforeDelimiter = i + 1 == line.size() || isDelimiter(i + 1);
    if (letter == textQualifier && afterDelimiter && !inString) {
      inString = true;
    } else if (inString && letter == textQualifier && beforeDelimiter) {
      inString = false;
    } else if (inString || !isDelimiter(i)) {
      token += letter;
    } else if (!token.empty()) {
      tokens.push_back(std::exchange(token, {}));
    }
  }
  tokens.push_back(std::move(token));
  return tokens;
}

namespace KeConsole {

void Log(std::string_view text) { KeConsoleManager::Instance().Log(0, text); }
void LogWarning(std::string_view text) { KeConsoleManager::Instance().LogWarning(0, text); }
void LogError(std::string_view text) { KeConsoleManager::Instance().LogError(0, text); }

}  // namespace KeConsole
}  // namespace kest
