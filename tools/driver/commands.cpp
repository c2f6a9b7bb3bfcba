#include <fmt/core.h>

#include <ostream>
#include <vector>

#include "engine/async/clock.h"
#include "engine/io/files.h"
#include "engine/render/bitmap.h"
#include "engine/text/strings.h"
#include "tools/driver/driver.h"
#include "tools/driver/way_back.h"

namespace kest {
namespace {

// Numbers come last, so that a name may hold spaces.
double TakeNumber(std::string& arguments) {
  const std::size_t start = arguments.rfind(' ') + 1;
  const std::optional<double> number = ParseDouble(std::string_view(arguments).substr(start));
  if (!number || !(std::abs(*number) <= INT32_MAX)) throw DriverError("a number is missing");
  arguments = Trim(arguments.substr(0, start));
  return *number;
}

// The sheet's background, the night of the game's own frames.
constexpr Color kSheetBackground = Color::FromBytes(0x15, 0x10, 0x2f);
constexpr int kSheetGap = 8;

int TakeCount(std::string_view word, std::string_view what) {
  const std::optional<int> count = ParseInt(word);
  if (!count || *count < 1) throw DriverError(fmt::format("{} is no {}", word, what));
  return *count;
}

// FILE COLUMNS FACTOR PICTURE...: the pictures, each side FACTOR times smaller, tiled into one PNG.
void Sheet(std::string_view arguments) {
  const List<std::string> words = Split(arguments, ' ', EmptyParts::Drop);
  if (words.Count() < 4) throw DriverError("a sheet needs a file, columns, a factor and pictures");
  const int columns = TakeCount(words[1], "number of columns");
  const int factor = TakeCount(words[2], "factor");
  std::vector<Bitmap> pictures;
  for (int i = 3; i < words.Count(); ++i) pictures.push_back(Shrunk(DecodePicture(ReadFile(words[i])), factor));
  SavePng(Tiled(pictures, columns, kSheetGap, kSheetBackground), words[0]);
}

// "HH:MM": the calendar moves on to the next such time of day in UTC, as for a player who puts the game down and
// comes back then. Only forwards, so that nothing the server has done lies in the future.
void ComeBackAt(std::string_view time) {
  constexpr std::int64_t kDay = 24 * 60 * 60;
  const List<std::string> parts = Split(time, ':', EmptyParts::Keep);
  const std::optional<int> hours = parts.Count() == 2 ? ParseInt(parts[0]) : std::nullopt;
  const std::optional<int> minutes = parts.Count() == 2 ? ParseInt(parts[1]) : std::nullopt;
  if (!hours || !minutes || *hours < 0 || *hours > 23 || *minutes < 0 || *minutes > 59) {
    throw DriverError(fmt::format("{} is no time of day (HH:MM)", time));
  }
  const auto now = static_cast<std::int64_t>(Clock::UtcSeconds());
  std::int64_t then = now - now % kDay + *hours * 60 * 60 + *minutes * 60;
  if (then <= now) then += kDay;
  Clock::SetUtcSeconds(static_cast<double>(then));
}

}  // namespace

void Driver::Execute(std::string_view line, std::ostream& output) {
  const std::string text = Trim(line);
  if (text.empty() || text.starts_with('#')) return;
  const std::string command = text.substr(0, text.find(' '));
  std::string rest = Trim(text.substr(command.size()));

  if (command == "tap") return Tap(rest);
  if (command == "type") return Type(Replace(Replace(rest, "\\n", "\n"), "\\b", "\b"));
  if (command == "back") return Back();
  if (command == "wait") return void(Wait(rest));
  if (command == "step") return Step(TakeNumber(rest));
  if (command == "clock") return ComeBackAt(rest);
  if (command == "dice") return SeedDice(rest);
  if (command == "level") return SetLevelShortOf(rest);
  if (command == "ladder") {
    if (rest != "foot") throw DriverError(fmt::format("the ladder has no place \"{}\": only its foot", rest));
    return JoinArenaAtTheFoot();
  }
  if (command == "login") return Login();
  if (command == "show") return void(Show(rest));
  if (command == "shot") return Shot(rest);
  if (command == "sheet") return Sheet(rest);
  if (command == "tree") {
    output << Tree();
  } else if (command == "texts") {
    for (const std::string& each : Texts()) output << Replace(each, "\n", "\\n") << '\n';
  } else if (command == "drag") {
    const float y = TakeNumber(rest);
    const float x = TakeNumber(rest);
    Drag(rest, {x, y});
  } else if (command == "lobby") {
    FindWayToLobby(*this);
  } else if (command == "monkey") {
    const int seed = TakeNumber(rest);
    Monkey(TakeNumber(rest), seed);
  } else {
    throw DriverError(fmt::format("there is no command \"{}\"", command));
  }
}

}  // namespace kest
