#pragma once

#include "engine/text/format.h"

namespace kest {

// How screens show amounts: 1234567 as "1,234,567". Halves round away from zero; "N1" keeps one decimal.
inline std::string ToNumberString(const FormatArg& n, std::string_view format = "N0") { return n.ToString(format); }

}  // namespace kest
