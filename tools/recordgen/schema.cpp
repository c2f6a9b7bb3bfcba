/*
 * Parses schema files line by line and checks them as a whole. Parse makes a Line of each line of
 * text, and the Parse functions consume it from the left: a heading opens a definition, and the
 * lines up to the closing brace add its members. The constructor of Schema then indexes the
 * definitions of all files by name, gives rows their inherited fields and checks every reference.
 * Whatever breaks a rule throws a SchemaError with its place, so a finished Schema can be searched
 * for a field's type without a test.
 */
#include "schema.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <sstream>

namespace kest::recordgen {
namespace {

std::string_view Trim(std::string_view text) {
  constexpr std::string_view kBlanks = " \t\r";
  // For blanks alone the search gives npos, which min turns into the size. On the next line npos +
  // 1 wraps to 0, so the result is empty there too.
  text.remove_prefix(std::min(text.find_first_not_of(kBlanks), text.size()));
  return text.substr(0, text.find_last_not_of(kBlanks) + 1);
}

// The first `mark` outside quotation marks, or the text's size.
std::size_t FindUnquoted(std::string_view text, std::string_view mark) {
  bool isQuoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!isQuoted && text.substr(i).starts_with(mark)) return i;
    if (text[i] == '"') isQuoted = !isQuoted;
    // Steps over an escaped character, so `"a\"#b" # note` is cut at the second `#`.
    if (text[i] == '\\') ++i;
  }
  return text.size();
}

bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// One line of a schema, consumed from the left.
class Line {
 public:
  // `rest_` looks into `text`, which must outlive the line.
  Line(std::string where, std::string_view text)
      : where_(std::move(where)), rest_(Trim(text.substr(0, FindUnquoted(text, "#")))) {}

  const std::string& Where() const { return where_; }
  bool IsEmpty() const { return rest_.empty(); }

  bool Accept(std::string_view token) {
    if (!rest_.starts_with(token)) return false;
    // A token that ends like a word must end there in the text too: `read` is not found in
    // `ready`. `list<` needs no such end.
    if (IsNameChar(token.back()) && rest_.size() > token.size() && IsNameChar(rest_[token.size()])) return false;
    Take(token.size());
    return true;
  }
  void Expect(std::string_view token) {
    if (!Accept(token)) FailExpecting("'" + std::string(token) + "'");
  }
  void ExpectEnd() const {
    if (!IsEmpty()) FailExpecting("the end of the line");
  }
  std::string Name() {
    if (IsEmpty() || !IsNameChar(rest_[0])) FailExpecting("a name");
    return Take(std::find_if_not(rest_.begin(), rest_.end(), IsNameChar) - rest_.begin());
  }
  std::string Quoted() {
    Expect("\"");
    // Without a closing mark this takes the whole rest, and the Expect after it fails.
    std::string text = Take(std::min(rest_.find('"'), rest_.size()));
    Expect("\"");
    return text;
  }
  std::string Literal() {
    // Stops before a reference, so a value may hold blanks and ParseField can still read what
    // follows `->`.
    std::string text = Take(FindUnquoted(rest_, "->"));
    if (text.empty()) FailExpecting("a value");
    return text;
  }
  std::string Rest() { return Take(rest_.size()); }

  [[noreturn]] void FailExpecting(const std::string& expected) const {
    throw SchemaError(where_, "expected " + expected + " at '" + std::string(rest_) + "'");
  }

 private:
  std::string Take(std::size_t size) {
    const std::string_view taken = Trim(rest_.substr(0, size));
    rest_ = Trim(rest_.substr(size));
    return std::string(taken);
  }

  std::string where_;
  // Kept trimmed at both ends, so that Accept can compare a token with its very first character.
  std::string_view rest_;
};

Definition ParseHeading(Line& line) {
  Definition definition{.where = line.Where(), .isRead = line.Accept("read")};
  for (const char* keyword : {"enum", "record", "request", "response", "push", "row"}) {
    // Once a keyword is found the others are not tried, so in `record push {` the word `push` is
    // left to be the name.
    if (definition.keyword.empty() && line.Accept(keyword)) definition.keyword = keyword;
  }
  if (definition.isRead && definition.keyword != "request") line.FailExpecting("a request after read");
  if (definition.keyword.empty()) line.FailExpecting("a definition");
  definition.name = line.Name();
  if (definition.keyword == "request" && line.Accept("->")) definition.response = line.Name();
  if (definition.IsRow() && line.Accept(":")) definition.base = line.Name();
  line.Expect("{");
  return definition;
}

Field ParseField(Line& line) {
  // The parts come in a fixed order, as in `list<const Item> items as "Goods" kept by Shop`.
  Field field{.where = line.Where(), .isList = line.Accept("list<")};
  field.isConst = line.Accept("const");
  field.type = line.Name();
  if (field.isList) line.Expect(">");
  field.name = line.Name();
  field.key = line.Accept("as") ? line.Quoted() : field.name;
  // A reference may stand before or after the value. A second one stays unread and fails at the
  // end of the line.
  if (line.Accept("->")) field.references = line.Name();
  if (line.Accept("=")) field.initial = line.Literal();
  if (field.references.empty() && line.Accept("->")) field.references = line.Name();
  if (line.Accept("kept")) {
    line.Expect("by");
    field.keeper = line.Name();
  }
  return field;
}

void ParseMember(Line& line, Definition& definition) {
  if (definition.IsEnum()) {
    std::string name = line.Name();
    line.Expect("=");
    definition.enumerators.push_back({std::move(name), line.Literal()});
  } else if (line.Accept("cpp")) {
    definition.cppLines.push_back(line.Rest());
  } else {
    definition.fields.push_back(ParseField(line));
  }
}

SchemaFile EmptyFileAt(const std::string& path) {
  for (const Area& area : kAreas) {
    // The slash keeps the folder `data/a` from claiming `data/ab/c.txt`.
    if (!path.starts_with(std::string(area.folder) + '/')) continue;
    // The remaining path keeps its leading slash: with folder `data/a` and root `gen/a`,
    // `data/a/b/c.txt` becomes `gen/a/b/c.h`.
    std::filesystem::path header = std::string(area.includeRoot) + path.substr(area.folder.size());
    return {.area = &area, .header = header.replace_extension(".h")};
  }
  throw SchemaError(path, "schemas do not belong in this folder");
}

}  // namespace

SchemaFile Parse(const std::string& path, const std::string& text) {
  SchemaFile file = EmptyFileAt(path);
  std::istringstream lines(text);
  bool isInside = false;
  int number = 0;
  for (std::string content; std::getline(lines, content);) {
    // Counted before empty lines are skipped, so that messages give the line's place in the file.
    Line line(path + ':' + std::to_string(++number), content);
    if (line.IsEmpty()) continue;
    if (isInside) {
      isInside = !line.Accept("}");
      if (isInside) ParseMember(line, file.definitions.back());
    } else if (line.Accept("include")) {
      file.includes.push_back(line.Quoted());
    } else {
      file.definitions.push_back(ParseHeading(line));
      // A definition without members may close on its heading line.
      isInside = !line.Accept("}");
    }
    // Anything left unread is an error, which also holds a line to one member.
    line.ExpectEnd();
  }
  if (isInside) throw SchemaError(file.definitions.back().where, "this definition is never closed");
  return file;
}

bool IsStringType(std::string_view name) { return name == "string" || name == "player_text"; }

// The result may be `name` itself, so it must not outlive the argument's text.
std::optional<std::string_view> BuiltInType(std::string_view name) {
  if (name == "int" || name == "float" || name == "double" || name == "bool") return name;
  if (name == "text") return "int";
  if (name == "long") return "std::int64_t";
  if (name == "string") return "NullableString";
  if (name == "player_text") return "PlayerString";
  return std::nullopt;
}

Schema::Schema(std::vector<SchemaFile> files) : files_(std::move(files)) {
  for (SchemaFile& file : files_) {
    for (Definition& definition : file.definitions) {
      // Names are unique over all files and areas. The entries point into `files_`, which must not
      // grow or shrink from here on.
      const auto [entry, isNew] = entries_.try_emplace(definition.name, Entry{&file, &definition});
      if (isNew) continue;
      throw SchemaError(definition.where, definition.name + " is also defined at " + entry->second.definition->where);
    }
  }
  // Every row is resolved before any is changed, since they read each other's own fields.
  std::map<Definition*, std::vector<Field>> rows;
  // If a base row got its full list first, a row built on it would receive Id twice: once from
  // FieldsOfRow and once from the base's changed fields.
  for (const auto& [name, entry] : entries_) {
    if (entry.definition->IsRow()) rows[entry.definition] = FieldsOfRow(*entry.definition, 0);
  }
  for (auto& [row, fields] : rows) row->fields = std::move(fields);
  // Comes after the rows are filled in, so that inherited keys are checked for repeats too.
  for (const auto& [name, entry] : entries_) Check(*entry.definition);
}

const Schema::Entry* Schema::Find(const std::string& name) const {
  const auto found = entries_.find(name);
  return found == entries_.end() ? nullptr : &found->second;
}

std::vector<Field> Schema::FieldsOfRow(const Definition& row, std::size_t depth) const {
  // A chain without a loop has no more rows than there are definitions. If two rows build on each
  // other and nothing else is defined, this throws at depth 3.
  if (depth > entries_.size()) throw SchemaError(row.where, row.name + " builds on itself");
  std::vector<Field> fields{{.where = row.where, .type = "int", .name = "Id", .key = "Id"}};
  if (!row.base.empty()) {
    const Entry* base = Find(row.base);
    if (!base || !base->definition->IsRow()) throw SchemaError(row.where, "unknown row " + row.base);
    // Replaces the Id above, since the base's list already starts with one.
    fields = FieldsOfRow(*base->definition, depth + 1);
  }
  fields.insert(fields.end(), row.fields.begin(), row.fields.end());
  return fields;
}

void Schema::Check(const Definition& definition) const {
  if (!definition.response.empty()) {
    const Entry* response = Find(definition.response);
    if (!response || response->definition->keyword != "response") {
      throw SchemaError(definition.where, "unknown response " + definition.response);
    }
  }
  std::set<std::string> keys;
  for (const Field& field : definition.fields) {
    // Keys are compared, not names. In a row the key Id is already taken by the field that
    // FieldsOfRow puts first.
    if (!keys.insert(field.key).second) throw SchemaError(field.where, "the key " + field.key + " occurs twice");
    Check(field);
  }
}

void Schema::Check(const Field& field) const {
  const Entry* named = Find(field.type);
  if (!named && !BuiltInType(field.type)) throw SchemaError(field.where, "unknown type " + field.type);
  // Lists, strings and records can be null; numbers and enums cannot.
  const bool isNullable = field.isList || IsStringType(field.type) || (named && !named->definition->IsEnum());
  if (field.initial == "null" && !isNullable) throw SchemaError(field.where, field.name + " cannot be null");
  if (field.isConst && (!named || named->definition->IsEnum())) {
    throw SchemaError(field.where, "only a record is held const");
  }
  if (!field.keeper.empty() && !field.isList) throw SchemaError(field.where, "only a list is kept");
}

}  // namespace kest::recordgen
