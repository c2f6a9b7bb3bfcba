#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kest::recordgen {

// A top folder that holds schemas.
struct Area {
  std::string_view folder;
  // Where its headers are included from.
  std::string_view includeRoot;
  std::string_view cppNamespace;
  std::string_view catalog;
  std::string_view dialect;
};

inline constexpr Area kAreas[] = {
    {"src/protocol", "protocol", "kest::inline KT_PROTO", "ProtocolCatalog", "Wire"},
    {"src/tables", "tables", "kest", "RowCatalog", "Table"},
    {"server", "server", "kest::server", "ServerCatalog", "Wire"},
    {"tests", "tests", "kest::test", "TestCatalog", "Wire"},
};

class SchemaError : public std::runtime_error {
 public:
  // `where` is "file:line".
  SchemaError(const std::string& where, const std::string& what) : std::runtime_error(where + ": error: " + what) {}
};

struct Field {
  std::string where;
  // Of a list, the type of its elements.
  std::string type;
  bool isList = false;
  // A record held only to read: `Ref<const T>`.
  bool isConst = false;
  std::string name;
  std::string key;
  std::string initial;
  std::string references;
  // Of a list that only this class may change: `list<T> name kept by Keeper`.
  std::string keeper;
};

struct Enumerator {
  std::string name;
  std::string value;
};

struct Definition {
  std::string where;
  std::string keyword;
  std::string name;
  std::string response;
  // A request marked `read`, which only asks to see something.
  bool isRead = false;
  std::string base;
  std::vector<Field> fields;
  std::vector<Enumerator> enumerators;
  std::vector<std::string> cppLines;

  bool IsEnum() const { return keyword == "enum"; }
  bool IsRow() const { return keyword == "row"; }
};

struct SchemaFile {
  const Area* area = nullptr;
  // As it is included: "protocol/core/login.h".
  std::filesystem::path header;
  std::vector<std::string> includes;
  std::vector<Definition> definitions;
};

// `path` is relative to the repository's root.
SchemaFile Parse(const std::string& path, const std::string& text);

// The C++ type that a built-in type stands for; nothing for other names.
std::optional<std::string_view> BuiltInType(std::string_view name);
// `string`, and `player_text`, a string that a player wrote.
bool IsStringType(std::string_view name);

// All files together, checked, with the rows given their inherited fields.
class Schema {
 public:
  struct Entry {
    const SchemaFile* file;
    Definition* definition;
  };

  explicit Schema(std::vector<SchemaFile> files);
  Schema(const Schema&) = delete;

  const std::vector<SchemaFile>& Files() const { return files_; }
  // Null for a name that no file defines.
  const Entry* Find(const std::string& name) const;

 private:
  std::vector<Field> FieldsOfRow(const Definition& row, std::size_t depth) const;
  void Check(const Definition& definition) const;
  void Check(const Field& field) const;

  std::vector<SchemaFile> files_;
  std::map<std::string, Entry> entries_;
};

}  // namespace kest::recordgen
