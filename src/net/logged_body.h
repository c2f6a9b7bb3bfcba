#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kest {

constexpr std::size_t kLongestLoggedBody = 256;

// A reply's body as the log shows it: its first kLongestLoggedBody bytes, with the string value of every key that
// names a token or a session, in any case, masked.
std::string LoggedBody(std::string_view body);

}  // namespace kest
