// Texts by id, in the language that the tables were loaded with.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "engine/base/nullable_string.h"
#include "engine/text/format.h"
#include "tables/text_ids.h"

namespace kest {

// As stored. A missing id is logged and gives the empty text, which is null while the server's tables are not loaded.
NullableString GetRawString(int id);

std::string GetStringWith(int id, std::span<const FormatArg> args);
std::string GetStringWith(std::string_view text, std::span<const FormatArg> args);

// The text with its `$` expressions filled; `$0`, `$1`... are the arguments.
template <class... Args>
std::string GetString(int id, const Args&... args) {
  return GetStringWith(id, std::array<FormatArg, sizeof...(Args)>{FormatArg(args)...});
}
template <class... Args>
std::string GetString(std::string_view text, const Args&... args) {
  return GetStringWith(text, std::array<FormatArg, sizeof...(Args)>{FormatArg(args)...});
}

// The empty text for 0, which stands for no text, without a logged error.
std::string GetStringOrEmpty(int id);

// These give the empty text for an id without a row.
std::string GetStatusName(int statusType);
std::string GetStatusDesc(int statusType, const FormatArg& statValue);
std::string GetCharName(int charId);

}  // namespace kest
