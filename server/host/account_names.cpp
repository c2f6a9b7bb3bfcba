#include "server/host/account_names.h"

#include <regex>

#include "server/host/account_store.h"

namespace kest::server {
namespace {

std::string FromHex(std::string_view hex) {
  std::string bytes;
  for (std::size_t at = 0; at + 1 < hex.size(); at += 2) {
    bytes += static_cast<char>(std::stoi(std::string(hex.substr(at, 2)), nullptr, 16));
  }
  return bytes;
}

}  // namespace

std::optional<std::string> RenamedFrom(std::string_view oldName) {
  static const std::regex kOldName(R"((\d+)-((?:[0-9a-f]{2})+)(\.json(?:\.bak)?|\.log))");
  const std::string name(oldName);
  std::smatch parts;
  if (!std::regex_match(name, parts, kOldName)) return std::nullopt;
  return AccountStore::KeyOf(FromHex(parts[2].str()), std::stoi(parts[1].str())) + parts[3].str();
}

}  // namespace kest::server
