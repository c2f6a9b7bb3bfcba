#include "net/logged_body.h"

#include <regex>

namespace kest {

std::string LoggedBody(std::string_view body) {
  static const std::regex kSecret(R"(("[^"]*(token|session)[^"]*"\s*:\s*")(\\.|[^"\\])*)", std::regex::icase);
  return std::regex_replace(std::string(body.substr(0, kLongestLoggedBody)), kSecret, "$1***");
}

}  // namespace kest
