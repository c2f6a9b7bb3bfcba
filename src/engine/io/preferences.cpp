#include "engine/io/preferences.h"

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

// The file has a "key type value" line to an entry, with key and value percent-encoded.
struct Store {
  std::filesystem::path file;
  std::map<std::string, Entry, std::less<>> entries;
  bool changed = false;
};

Store& Current() {
  [[clang::no_destroy]] static Store store;
  const std::filesystem::path file = DataFolder() / "preferences.txt";
  if (store.file == file) return store;

  store = {file};
  for (const std::string& line : Split(TryReadFile(file).value_or(""), '\n')) {
    const List<std::string> words = Split(line, ' ');
    if (words.Count() == 3) store.entries[UrlDecode(words[0])] = {words[1], UrlDecode(words[2])};
  }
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

void Save() {
  Store& store = Current();
  if (!store.changed) return;
  std::string text;
  for (const auto& [key, entry] : store.entries) {
    text += Format("{0} {1} {2}\n", UrlEncode(key), entry.type, UrlEncode(entry.value));
  }
  try {
    WriteFile(store.file, text);
    store.changed = false;
  } catch (const IoError& error) {
    LogError(error.what());
  }
}

}  // namespace kest::Preferences
