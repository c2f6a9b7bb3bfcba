#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/async/observable.h"
#include "engine/base/enum.h"

namespace kest {

enum class EInputRule {
  None,
  NumberOnly,
  ServerChat,
  GuildChat,
  GuildIntro,
  GuildNotice,
  GuildName,
  GuildSearch,
  UserIntro,
  FatherName,
  DaughterName,
  DeckName,
  DeckGroupName
};
KEST_ENUM(EInputRule, None, NumberOnly, ServerChat, GuildChat, GuildIntro, GuildNotice, GuildName, GuildSearch,
          UserIntro, FatherName, DaughterName, DeckName, DeckGroupName);

// What a typed text must meet before it is sent: its length, the ban lists and the characters allowed.
namespace KeInputUtils {

// Tells the player of the first problem: the screens' layer shows what Problems raises as a line message.
bool CheckInput(std::string_view inputText, EInputRule inputRule);
const Subject<std::string>& Problems();
// That message; nothing when the text passes.
std::optional<std::string> FindProblem(std::string_view inputText, EInputRule inputRule);
// The most a text of the rule may hold, in UTF-16 units as a field counts them; 0 for no limit.
int MaxLength(EInputRule inputRule);

}  // namespace KeInputUtils
}  // namespace kest
