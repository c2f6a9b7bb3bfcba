#include "engine/io/preferences.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "engine/base/log.h"
#include "engine/io/files.h"
#include "engine/text/format.h"
#include "engine/text/strings.h"

namespace kest::Preferences {
namespace {

struct Entry {
  std::string type;
  std::string value;

  bool operator==(const Entry&) const = default;
};

using Entries = std::map<std::string, Entry, std::less<>>;

constexpr const char* kTypes[] = {"int", "float", "text"};
// Each save writes the file and then this copy of it, which stands in when the file is missing or damaged.
constexpr char kFileName[] = "preferences.txt";
constexpr char kCopyName[] = "preferences.last.txt";
// What could not be read is kept here rather than written over.
constexpr char kDamagedName[] = "preferences.damaged.txt";

// The file has a "key type value" line to an entry, with key and value percent-encoded.
struct Store {
  std::filesystem::path folder;
  Entries entries;
  bool changed = false;
  Health health = Health::Sound;
};

// As UrlEncode writes it; an empty value is written as nothing.
bool IsEncoded(std::string_view word) {
  return std::ranges::all_of(word, [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (byte < 0x80 && std::isalnum(byte)) || std::string_view("-_.~%").find(c) != std::string_view::npos;
  });
}

bool IsSoundEntry(const Entry& entry) {
  if (entry.type == "int") return ParseInt(entry.value).has_value();
  if (entry.type == "float") return ParseFloat(entry.value).has_value();
  return true;
}

// What can be read of the text, and whether that was all of it. An empty or missing file is not whole.
std::pair<Entries, bool> Parse(const std::optional<std::string>& text) {
  Entries entries;
  bool whole = text && !text->empty();
  for (const std::string& line : Split(text.value_or(""), '\n')) {
    if (line.empty()) continue;
    const List<std::string> words = Split(line, ' ');
    const bool readable =
        words.Count() == 3 && IsEncoded(words[0]) && std::ranges::count(kTypes, words[1]) > 0 && IsEncoded(words[2]);
    const Entry entry = readable ? Entry{words[1], UrlDecode(words[2])} : Entry{};
    if (!readable || !IsSoundEntry(entry)) {
      whole = false;
      continue;
    }
    entries[UrlDecode(words[0])] = entry;
  }
  return {std::move(entries), whole};
}

void Load(Store& store) {
  const std::optional<std::string> text = TryReadFile(store.folder / kFileName);
  auto [entries, whole] = Parse(text);
  if (whole || (!text && !FileExists(store.folder / kCopyName))) {
    store.entries = std::move(entries);
    return;
  }
  if (text) {
    try {
      WriteFile(store.folder / kDamagedName, *text);
    } catch (const IoError& error) {
      LogError(error.what());
    }
  }
  auto [copy, copyWhole] = Parse(TryReadFile(store.folder / kCopyName));
  store.changed = true;
  if (copyWhole) {
    LogWarning("The preferences could not be read, and were taken from their last good copy");
    store.entries = std::move(copy);
    store.health = Health::Recovered;
    return;
  }
  LogWarning("The preferences could not be read, nor their last copy; what was readable is kept");
  store.entries = std::move(entries);
  store.health = Health::Damaged;
}

Store& Current() {
  [[clang::no_destroy]] static Store store;
  const std::filesystem::path folder = DataFolder();
  if (store.folder == folder) return store;
  store = {folder};
  Load(store);
  return store;
}

std::optional<std::string> Get(std::string_view key, std::string_view type) {
  const auto& entries = Current().entries;
  const auto found = entries.find(key);
  if (found == entries.end() || found->second.type != type) return std::nullopt;
  return found->second.value;
}

void Set(std::string_view key, Entry entry) {
  Store& store = Current();
  Entry& stored = store.entries[std::string(key)];
  store.changed |= stored != entry;
  stored = std::move(entry);
}

}  // namespace

int GetInt(std::string_view key, int fallback) { return ParseInt(Get(key, "int").value_or("")).value_or(fallback); }

float GetFloat(std::string_view key, float fallback) {
  return ParseFloat(Get(key, "float").value_or("")).value_or(fallback);
}

std::string GetString(std::string_view key, std::string_view fallback) {
  return Get(key, "text").value_or(std::string(fallback));
}

void SetInt(std::string_view key, int value) { Set(key, {"int", ToString(value)}); }

// As a double, since the seven digits of a float's text would lose some of it.
void SetFloat(std::string_view key, float value) { Set(key, {"float", ToString(double{value})}); }

void SetString(std::string_view key, std::string_view value) { Set(key, {"text", std::string(value)}); }

bool HasKey(std::string_view key) { return Current().entries.contains(key); }

void DeleteKey(std::string_view key) {
  Store& store = Current();
  store.changed |= store.entries.erase(std::string(key)) > 0;
}

void DeleteAll() {
  Store& store = Current();
  store.entries.clear();
  store.changed = true;
}

Health GetHealth() { return Current().health; }

void Save() {
  Store& store = Current();
  if (!store.changed) return;
  std::string text;
  for (const auto& [key, entry] : store.entries) {
    text += Format("{0} {1} {2}\n", UrlEncode(key), entry.type, UrlEncode(entry.value));
  }
  try {
    WriteFile(store.folder / kFileName, text);
    WriteFile(store.folder / kCopyName, text);
    store.changed = false;
  } catch (const IoError& error) {
    LogError(error.what());
  }
}

}  // namespace kest::Preferences
