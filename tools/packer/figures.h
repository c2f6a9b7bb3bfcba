#pragma once

#include <filesystem>

#include "packer/source_text.h"

namespace kest::packer {

class Art;
class Cache;

// A skeleton and templates for each figure of the folder's cast, on the rigs among `assets`. Adds their cut-outs and
// portraits to the art.
Assets PackFigures(const std::filesystem::path& folder, const Assets& assets, Art& art, Cache& cache);

}  // namespace kest::packer
