#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/text/date_time.h"

namespace kest::JsonHelper {

// Reads a row's date column. The empty text is the earliest date; a malformed one throws.
inline DateTime GetDateTime(std::string_view text) {
  if (text.empty()) return DateTime::MinValue();
  if (const auto time = DateTime::ParseExact(text, "yyyy-MM-dd HH:mm:ss")) return *time;
  throw std::invalid_argument("Not a table date: " + std::string(text));
}

}  // namespace kest::JsonHelper
