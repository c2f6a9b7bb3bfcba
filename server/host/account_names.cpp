/*
 * Splits an old name at its first dash and the first dot after it, checks each piece, and joins
 * the key from AccountStore::KeyOf to the unchanged suffix.
 */
#include "server/host/account_names.h"

#include <algorithm>
#include <charconv>

#include "server/host/account_store.h"

namespace kest::server {
namespace {

constexpr std::string_view kSuffixes[] = {".json", ".json.bak", ".log"};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexDigit(char c) {
  if (IsDigit(c)) return c - '0';
  return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// Nothing unless the text is lowercase hexadecimal of whole bytes, at least one.
std::optional<std::string> FromHex(std::string_view hex) {
  if (hex.empty() || hex.size() % 2 != 0) return std::nullopt;
  std::string bytes;
  for (std::size_t at = 0; at < hex.size(); at += 2) {
    const int high = HexDigit(hex[at]);
    const int low = HexDigit(hex[at + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    // "6b" gives 6 << 4 | 11, which is 107, the byte 'k'.
    bytes += static_cast<char>(high << 4 | low);
  }
  return bytes;
}

}  // namespace

std::optional<std::string> RenamedFrom(std::string_view oldName) {
  const std::size_t dash = oldName.find('-');
  // Without a dash this searches from npos and finds nothing, so the test of the dot refuses that
  // name too.
  const std::size_t dot = oldName.find('.', dash);
  if (dash == 0 || dot == std::string_view::npos) return std::nullopt;
  const std::string_view server = oldName.substr(0, dash);
  // Runs from the first dot, so "7-6b.json.bak" gives ".json.bak" whole.
  const std::string_view suffix = oldName.substr(dot);
  // With digits alone let through, from_chars below can neither meet a minus sign nor stop
  // partway.
  if (!std::ranges::all_of(server, IsDigit) || std::ranges::find(kSuffixes, suffix) == std::end(kSuffixes)) {
    return std::nullopt;
  }
  // A number too large for a server's is no save of ours.
  int serverIdx = 0;
  if (std::from_chars(server.data(), server.data() + server.size(), serverIdx).ec != std::errc()) return std::nullopt;
  const std::optional<std::string> id = FromHex(oldName.substr(dash + 1, dot - dash - 1));
  if (!id) return std::nullopt;
  return AccountStore::KeyOf(*id, serverIdx) + std::string(suffix);
}

}  // namespace kest::server
