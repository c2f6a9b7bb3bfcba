/*
 * Builds the C++ text for checked schemas, as strings in a map from path to content; nothing is
 * written to disk here. Emit takes the areas in turn, and EmitArea writes a header for each
 * schema, one field_tables.cpp for each folder and three files for the area itself. The parts
 * depend on each other by name: the headers declare kInfo and DescribeEnum, the tables define
 * them, and the catalog calls one adder for each folder. Lookups by type rely on the checks in
 * Schema's constructor.
 */
#include "emit.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <sstream>

namespace kest::recordgen {
namespace {

namespace fs = std::filesystem;
using Files = std::vector<const SchemaFile*>;

template <class... Pieces>
std::string Join(const Pieces&... pieces) {
  std::string text;
  (text.append(pieces), ...);
  return text;
}

std::string Include(const fs::path& header) { return Join("#include \"", header.string(), "\"\n"); }

std::string InNamespace(std::string_view name, const std::string& body) {
  return Join("\nnamespace ", name, " {\n", body, "}\n");
}

// The underlying type must stay the same as in EnumText, since a redeclaration with another one
// does not compile.
std::string Declaration(const Definition& definition) {
  return definition.IsEnum() ? Join("enum class ", definition.name, " : int;\n")
                             : Join("struct ", definition.name, ";\n");
}

// Replaces whatever cannot be part of a C++ name.
std::string KeepNames(std::string text, char replacement) {
  for (char& c : text) {
    // The cast matters: isalnum is undefined for negative values, which a plain char can have.
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') c = replacement;
  }
  return text;
}

// Writes the struct of one record.
class StructEmitter {
 public:
  StructEmitter(const Schema& schema, const Definition& record) : schema_(schema), record_(record) {}

  std::string Text() const {
    std::string text = Join("\nstruct ", record_.name, " {\n");
    // A row's fields already include those of its base, put there by Schema, so the struct needs
    // no base class.
    for (const Field& field : record_.fields) text += Join("  ", TypeOf(field), " ", field.name, Initial(field), ";\n");
    for (const std::string& line : record_.cppLines) text += Join("  ", line, "\n");
    if (!record_.response.empty()) text += Join("  using Response = ", record_.response, ";\n");
    if (record_.keyword == "request") {
      text += Join("  static constexpr std::string_view kName = \"", record_.name, "\";\n");
      text += Join("  static constexpr bool kIsRead = ", record_.isRead ? "true" : "false", ";\n");
    }
    // FieldTable writes the definition of this member.
    return text + "  static const records::RecordInfo kInfo;\n};\n";
  }

 private:
  // A member hides a type of the same name.
  std::string Unhidden(const std::string& type) const {
    // With a field `Kind Kind`, the member would hide the type inside the struct, so the type is
    // written with its namespace: the area's for a definition, kest for other types. An area whose
    // namespace is declared with the word `inline` cannot be spelt that way in a qualifier, but
    // its names can be reached through kest.
    const auto hides = [&](const Field& field) { return field.name == type; };
    if (std::none_of(record_.fields.begin(), record_.fields.end(), hides)) return type;
    const Schema::Entry* entry = schema_.Find(type);
    const bool isNested = entry && entry->file->area->cppNamespace.find("inline") == std::string_view::npos;
    return Join(isNested ? entry->file->area->cppNamespace : "kest", "::", type);
  }

  // Built-in types are sorted out first, because Named uses the result of Find without a test.
  // Schema has already refused types that are neither built in nor defined.
  bool IsEnum(const Field& field) const { return !BuiltInType(field.type) && Named(field).IsEnum(); }
  bool IsRecord(const Field& field) const { return !BuiltInType(field.type) && !Named(field).IsEnum(); }
  const Definition& Named(const Field& field) const { return *schema_.Find(field.type)->definition; }

  std::string TypeOf(const Field& field) const {
    // Built from the inside out: `list<const Item>` gives Item, then Ref<const Item>, then a List
    // of that, or a KeptList that also names the keeper.
    std::string type = Unhidden(std::string(BuiltInType(field.type).value_or(field.type)));
    if (field.isList && field.type == "bool") type = "records::Flag";
    if (IsRecord(field)) type = Join(Unhidden("Ref"), "<", field.isConst ? "const " : "", type, ">");
    if (!field.keeper.empty()) return Join(Unhidden("KeptList"), "<", type, ", ", field.keeper, ">");
    return field.isList ? Join(Unhidden("List"), "<", type, ">") : type;
  }

  std::string Initial(const Field& field) const {
    const std::string& given = field.initial;
    if (given == "null") return " = nullptr";
    if (field.isList || IsStringType(field.type)) return given.empty() ? "" : " = " + given;
    if (IsRecord(field)) {
      // A record in a row is made at once, elsewhere only for `new`; otherwise the field gets no
      // initialiser.
      return given == "new" || record_.IsRow() ? Join(" = records::New<", Unhidden(field.type), ">()") : "";
    }
    // Without the braces a number or an enum would start with an indeterminate value.
    if (given.empty()) return "{}";
    if (!IsEnum(field)) return " = " + given;
    // An enum class cannot be assigned a number, but braces accept one because the underlying type
    // is fixed: `Red` gives `= Kind::Red` and `3` gives `{3}`.
    const bool isName = std::isalpha(static_cast<unsigned char>(given[0]));
    return isName ? Join(" = ", Unhidden(field.type), "::", given) : Join("{", given, "}");
  }

  const Schema& schema_;
  const Definition& record_;
};

std::string EnumText(const Definition& enumeration) {
  std::string text = Join("\nenum class ", enumeration.name, " : int {\n");
  for (const auto& [name, value] : enumeration.enumerators) text += Join("  ", name, " = ", value, ",\n");
  return Join(text, "};\nconst EnumInfo& DescribeEnum(", enumeration.name, ");\n");
}

// Every word of a file that may name a definition.
std::set<std::string> MentionedNames(const SchemaFile& file) {
  std::set<std::string> names;
  for (const Definition& definition : file.definitions) {
    // Surplus names do no harm, since Header skips what Find does not know. That covers the empty
    // response too.
    names.insert(definition.response);
    for (const Field& field : definition.fields) names.insert(field.type);
    for (const std::string& line : definition.cppLines) {
      // `List<Item> All() const;` falls into List, Item, All and const.
      std::istringstream words(KeepNames(line, ' '));
      for (std::string word; words >> word;) names.insert(word);
    }
  }
  return names;
}

std::string Header(const Schema& schema, const SchemaFile& file) {
  std::set<std::string> includes(file.includes.begin(), file.includes.end());
  includes.insert("engine/records/record.h");
  // Whatever is mentioned is declared too, since two headers may include each other.
  std::map<std::string_view, std::string> declarations;
  for (const std::string& name : MentionedNames(file)) {
    const Schema::Entry* entry = schema.Find(name);
    // Areas are compared by address, as elements of kAreas. A name from a later area is neither
    // declared nor included.
    if (!entry || entry->file->area > file.area) continue;
    declarations[entry->file->area->cppNamespace] += Declaration(*entry->definition);
    if (entry->file != &file) includes.insert(entry->file->header.string());
  }

  // A kept list names its keeper, which need not be defined before.
  for (const Definition& definition : file.definitions) {
    for (const Field& field : definition.fields) {
      if (field.keeper.empty()) continue;
      includes.insert("engine/base/kept_list.h");
      // Two lists with the same keeper repeat this declaration, which C++ allows.
      declarations[file.area->cppNamespace] += Join("class ", field.keeper, ";\n");
    }
  }

  // Gathered apart and written before the structs, whose initialisers may use enumerators: a
  // declaration of the enum alone does not provide those.
  std::string enums;
  std::string structs;
  for (const Definition& definition : file.definitions) {
    if (definition.IsEnum()) {
      enums += EnumText(definition);
    } else {
      structs += StructEmitter(schema, definition).Text();
    }
  }

  std::string text = "#pragma once\n\n";
  for (const std::string& header : includes) text += Include(header);
  for (const auto& [name, body] : declarations) text += InNamespace(name, body);
  return text + InNamespace(file.area->cppNamespace, enums + structs + "\n");
}

std::string EnumNames(const Definition& enumeration) {
  std::string names;
  std::string values;
  for (const Enumerator& member : enumeration.enumerators) {
    // Both lists must keep the same order, so that the names `Red, Blue, ` stand beside the values
    // `Kind::Red, Kind::Blue, `.
    names += member.name + ", ";
    values += Join(enumeration.name, "::", member.name, ", ");
  }
  return Join("\nconst EnumInfo& DescribeEnum(", enumeration.name, ") {\n",
              "  [[clang::no_destroy]] static const EnumInfo info(\"", enumeration.name, "\", \"", names, "\", {",
              values, "});\n  return info;\n}\n");
}

// Reads the fields in their order, each by its own type. Tables are read by kind, as they forgive more.
std::string FieldReader(const Definition& record) {
  std::string text = Join("\nstatic void ReadFieldsOf", record.name, "(records::FieldReader& fields, void* data) {\n",
                          "  auto& record = *static_cast<", record.name, "*>(data);\n");
  for (const Field& field : record.fields) {
    const bool isFirst = &field == &record.fields.front();
    // The key is passed together with the JSON mark before it. For the keys id and name the texts
    // are `{"id":` and `,"name":`, so a change to the fields' order changes what is expected. The
    // raw string spares the escapes.
    text += Join("  fields.Take", isFirst ? "First" : "", "(record.", field.name, ", R\"(", isFirst ? "{" : ",", "\"",
                 field.key, "\":)\");\n");
  }
  return text + "}\n";
}

std::string FieldTable(const Definition& record, const Area& area) {
  const std::string& name = record.name;
  const std::string_view dialect = record.IsRow() ? "Table" : area.dialect;
  std::string text = "\n";
  // Stays as it is for a record without fields, since C++ has no arrays of length zero.
  std::string fields = "{}";
  std::string reader;
  if (!record.fields.empty()) {
    fields = Join("k", name, "Fields");
    text += Join("constexpr records::FieldInfo ", fields, "[] = {\n");
    for (const Field& field : record.fields) {
      // The flag for `text` is needed because the C++ type of such a field is plain int, which
      // decltype cannot tell from a number.
      text += Join("    {R\"(\"", field.key, "\":)\", &records::kTypeOf<decltype(", name, "::", field.name,
                   ")>, offsetof(", name, ", ", field.name, "), ", field.type == "text" ? "true" : "false", ", \"",
                   field.references, "\"},\n");
    }
    text += "};\n";
    if (dialect == "Wire") {
      text += FieldReader(record);
      reader = Join(", ReadFieldsOf", name);
    }
  }
  std::string role = record.keyword;
  role[0] = static_cast<char>(std::toupper(role[0]));
  const std::string response = record.response.empty() ? "nullptr" : Join("&", record.response, "::kInfo");
  // The flag comes after the reader, so nullptr holds the reader's place when there is none: `,
  // nullptr, true`.
  if (record.isRead) reader = Join(reader.empty() ? ", nullptr" : reader, ", true");
  return Join(text, "constinit const records::RecordInfo ", name, "::kInfo{\"", name, "\", records::Role::", role,
              ", records::Dialect::", dialect, ", ", fields, ", ", response, ", records::MakeShared<", name, ">",
              reader, "};\n");
}

// The folder `a/b` gives AddToCatalog_a_b. FieldTables defines this function while EmitArea
// declares and calls it, so both take the name from here. Two folders of one area must differ in
// more than punctuation.
std::string AdderName(const fs::path& folder) { return "AddToCatalog_" + KeepNames(folder.string(), '_'); }

std::string FieldTables(const Area& area, const fs::path& folder, const Files& files) {
  std::string includes = Include("engine/records/type_of.h");
  std::string tables;
  std::string additions;
  for (const SchemaFile* file : files) {
    includes += Include(file->header);
    for (const Definition& definition : file->definitions) {
      tables += definition.IsEnum() ? EnumNames(definition) : FieldTable(definition, area);
      // The value-initialised argument is there to pick the overload for this enum.
      additions += definition.IsEnum() ? Join("  catalog.Add(DescribeEnum(", definition.name, "{}));\n")
                                       : Join("  catalog.Add(", definition.name, "::kInfo);\n");
    }
  }
  tables += Join("\nvoid ", AdderName(folder), "(records::Catalog& catalog) {\n", additions, "}\n\n");
  return Join(includes, "\n#pragma clang diagnostic ignored \"-Winvalid-offsetof\"\n",
              InNamespace(area.cppNamespace, tables));
}

void EmitArea(const Schema& schema, const Area& area, Outputs& outputs) {
  std::map<fs::path, Files> folders;
  std::string declarations;
  for (const SchemaFile& file : schema.Files()) {
    if (file.area != &area) continue;
    outputs[file.header] = Header(schema, file);
    folders[file.header.parent_path()].push_back(&file);
    for (const Definition& definition : file.definitions) declarations += Declaration(definition);
  }

  std::string adders;
  std::string calls;
  for (const auto& [folder, files] : folders) {
    outputs[folder / "field_tables.cpp"] = FieldTables(area, folder, files);
    adders += Join("void ", AdderName(folder), "(records::Catalog&);\n");
    calls += Join("    ", AdderName(folder), "(all);\n");
  }

  const fs::path root = area.includeRoot;
  const std::string signature = Join("const records::Catalog& ", area.catalog, "()");
  // The catalog is filled on the first call. Folders are added by explicit calls, so nothing
  // depends on the order in which static objects of different files are initialised.
  const std::string body =
      Join(" {\n  [[clang::no_destroy]] static const records::Catalog catalog = [] {\n", "    records::Catalog all;\n",
           calls, "    return all;\n  }();\n  return catalog;\n}\n");
  // An area without schemas still gets these three files, with nothing declared or added.
  outputs[root / "fwd.h"] = "#pragma once\n" + InNamespace(area.cppNamespace, declarations);
  outputs[root / "catalog.h"] = Join("#pragma once\n\n", Include("engine/records/field_table.h"),
                                     InNamespace(area.cppNamespace, signature + ";\n"));
  outputs[root / "catalog.cpp"] =
      Include("engine/records/field_table.h") + InNamespace(area.cppNamespace, Join(adders, "\n", signature, body));
}

}  // namespace

Outputs Emit(const Schema& schema) {
  Outputs outputs;
  for (const Area& area : kAreas) EmitArea(schema, area, outputs);
  // Put in front of every text in one place. RemoveStale in main.cpp deletes only files that start
  // with it, so a file without it would stay behind when its schema is gone.
  for (auto& [path, text] : outputs) text.insert(0, kBanner);
  return outputs;
}

}  // namespace kest::recordgen
