/*
 * Reads the command line, packs the resources and, if asked, writes a stamp with a dependency file
 * for the build. The stamp comes only after successful packing; an exception is printed and gives
 * exit code 1, so a failed run does not pass for an up-to-date one.
 */
#include <CLI/CLI.hpp>
#include <iostream>

#include "engine/io/files.h"
#include "engine/text/strings.h"
#include "packer/cache.h"
#include "packer/packer.h"

namespace {

namespace fs = std::filesystem;

// Folders are listed too: adding or removing a file changes its folder.
void WriteStamp(const fs::path& stamp, const fs::path& resources) {
  const auto escaped = [](const fs::path& path) {
    return kest::Replace(kest::Replace(fs::absolute(path).string(), " ", "\\ "), "#", "\\#");
  };
  std::string rule = escaped(stamp) + ": " + escaped(resources);
  for (const auto& entry : fs::recursive_directory_iterator(resources)) rule += " \\\n  " + escaped(entry);
  kest::WriteFile(stamp.string() + ".d", rule + "\n");
  // Written last, so that a new stamp never stands without its list.
  kest::WriteFile(stamp, "");
}

}  // namespace

int main(int argc, char** argv) {
  std::string resources;
  std::string content;
  // The default stays in place unless --cache replaces it.
  std::string cacheFolder = kest::packer::Cache::DefaultFolder();
  std::string stamp;

  CLI::App app("Packs the game's resources into bundles, metas and the table bundle.");
  app.add_option("resources", resources, "The folder to read")->required()->check(CLI::ExistingDirectory);
  app.add_option("content", content, "The folder to write")->required();
  app.add_option("--cache", cacheFolder, "Where pictures, sounds and videos are kept between runs");
  app.add_option("--stamp", stamp, "For the build: a file to touch, with what was read listed in FILE.d");
  CLI11_PARSE(app, argc, argv);

  try {
    kest::packer::Cache cache(cacheFolder);
    kest::packer::Pack(resources, content, cache);
    if (!stamp.empty()) WriteStamp(stamp, resources);
  } catch (const std::exception& error) {
    std::cerr << error.what() << '\n';
    return 1;
  }
}
