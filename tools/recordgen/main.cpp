// kest-recordgen OUTPUT_FOLDER SCHEMA...
// Turns schemas into structs and field tables. It runs in the repository's root, which the schemas' paths start from.

#include <fstream>
#include <iostream>
#include <sstream>

#include "emit.h"
#include "schema.h"

namespace kest::recordgen {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
  std::ostringstream text;
  text << std::ifstream(path, std::ios::binary).rdbuf();
  return text.str();
}

// An untouched file keeps its time, so nothing that includes it is compiled again.
void WriteIfChanged(const fs::path& path, const std::string& text) {
  if (ReadFile(path) == text) return;
  fs::create_directories(path.parent_path());
  if (!(std::ofstream(path, std::ios::binary) << text << std::flush)) throw SchemaError(path, "cannot be written");
}

// The header of a schema that is gone must not go on compiling.
void RemoveStale(const fs::path& folder, const Outputs& outputs) {
  std::vector<fs::path> stale;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file() || outputs.contains(entry.path().lexically_relative(folder))) continue;
    if (ReadFile(entry).starts_with(kBanner)) stale.push_back(entry);
  }
  for (const fs::path& path : stale) fs::remove(path);
}

SchemaFile Load(const std::string& path) {
  if (!fs::is_regular_file(path)) throw SchemaError(path, "no such file");
  const fs::path twin = fs::path(path).replace_extension(".h");
  if (fs::exists(twin)) throw SchemaError(path, "its header would be hidden by " + twin.string());
  return Parse(path, ReadFile(path));
}

void Generate(const fs::path& folder, const std::vector<std::string>& paths) {
  std::vector<SchemaFile> files;
  for (const std::string& path : paths) files.push_back(Load(path));
  const Outputs outputs = Emit(Schema(std::move(files)));
  for (const auto& [path, text] : outputs) WriteIfChanged(folder / path, text);
  RemoveStale(folder, outputs);
}

}  // namespace
}  // namespace kest::recordgen

int main(int argc, char** argv) try {
  if (argc < 2) throw std::invalid_argument("usage: kest-recordgen OUTPUT_FOLDER SCHEMA...");
  kest::recordgen::Generate(argv[1], {argv + 2, argv + argc});
} catch (const std::exception& error) {
  std::cerr << error.what() << '\n';
  return 1;
}
