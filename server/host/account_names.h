#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kest::server {

// Account files were once named SERVER-ID.json, .json.bak and .log, the platform's id in lowercase hexadecimal: the
// name that such a file takes now, or nothing for any other name.
std::optional<std::string> RenamedFrom(std::string_view oldName);

}  // namespace kest::server
