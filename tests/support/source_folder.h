#pragma once

#include <filesystem>

namespace kest::test {

// The root of the checkout, for tests that read resources/ or src/.
std::filesystem::path SourceFolder();

}  // namespace kest::test
