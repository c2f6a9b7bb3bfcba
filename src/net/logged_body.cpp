#include "net/logged_body.h"

#include <algorithm>

namespace kest {
namespace {

constexpr std::size_t kNone = std::string_view::npos;
constexpr std::string_view kSecretWords[] = {"token", "session"};

bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool NamesASecret(std::string_view key) {
  return std::ranges::any_of(
      kSecretWords, [key](std::string_view word) { return !std::ranges::search(key, word, {}, Lower).empty(); });
}

std::size_t SkipSpaces(std::string_view body, std::size_t at) {
  while (at < body.size() && IsSpace(body[at])) ++at;
  return at;
}

// Where the string value begins of a key that opens at the quote `at`, names a secret and is followed by a colon;
// kNone otherwise. Any quote may open such a key, so that a broken body is masked all the same.
std::size_t SecretValueAt(std::string_view body, std::size_t at) {
  const std::size_t close = body.find('"', at + 1);
  if (close == kNone || !NamesASecret(body.substr(at + 1, close - at - 1))) return kNone;
  const std::size_t colon = SkipSpaces(body, close + 1);
  if (colon == body.size() || body[colon] != ':') return kNone;
  const std::size_t open = SkipSpaces(body, colon + 1);
  if (open == body.size() || body[open] != '"') return kNone;
  return open + 1;
}

// The end of a string value: its closing quote, the end of the body, or a backslash that escapes nothing on its line.
std::size_t ValueEnd(std::string_view body, std::size_t at) {
  while (at < body.size() && body[at] != '"') {
    if (body[at] == '\\') {
      if (at + 1 == body.size() || body[at + 1] == '\n' || body[at + 1] == '\r') break;
      ++at;
    }
    ++at;
  }
  return at;
}

}  // namespace

std::string LoggedBody(std::string_view body) {
  body = body.substr(0, kLongestLoggedBody);
  std::string logged;
  std::size_t copied = 0;
  for (std::size_t quote = body.find('"'); quote != kNone; quote = body.find('"', quote)) {
    const std::size_t value = SecretValueAt(body, quote);
    if (value == kNone) {
      ++quote;
      continue;
    }
    logged.append(body.substr(copied, value - copied)).append("***");
    copied = quote = ValueEnd(body, value);
  }
  return logged.append(body.substr(copied));
}

}  // namespace kest
