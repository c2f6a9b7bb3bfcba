#pragma once

#include <filesystem>
#include <string>

#include "packer/source_text.h"

namespace kest::packer {

class Cache;

struct Tables {
  // By file name, as in "Char.json": the tables that the server hands out, string tables included.
  Assets served;
  // The same for the texts that the client needs before that.
  Assets builtin;
};

// Reads resources/tables and resources/strings.
Tables ReadTables(const std::filesystem::path& resources, Cache& cache);

// What the server answers a table sync with.
struct SyncBundle {
  // {"version":N}, where N is above 0 and changes with the tables.
  std::string info;
  std::string zip;
};

SyncBundle MakeSyncBundle(const Assets& tables, const std::string& password);

}  // namespace kest::packer
