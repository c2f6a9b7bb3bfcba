#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "schema.h"

namespace kest::recordgen {

inline constexpr std::string_view kBanner = "// Generated from the schemas by tools/recordgen. Do not edit.\n";

// The text of each file, by its path in the output folder.
using Outputs = std::map<std::filesystem::path, std::string>;

// A header to each schema, a field_tables.cpp to each folder, and fwd.h, catalog.h and catalog.cpp to each area.
Outputs Emit(const Schema& schema);

}  // namespace kest::recordgen
