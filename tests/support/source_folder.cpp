/*
 * Gives tests the folder that the KEST_SOURCE_FOLDER macro names at compile time.
 */
#include "support/source_folder.h"

namespace kest::test {

std::filesystem::path SourceFolder() { return KEST_SOURCE_FOLDER; }

}  // namespace kest::test
