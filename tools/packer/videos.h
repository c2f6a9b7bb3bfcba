#pragma once

#include <filesystem>

#include "packer/source_text.h"

namespace kest::packer {

class Art;
class Cache;
class Sounds;

// An MP4 file for each description in the folder.
Assets PackVideos(const std::filesystem::path& folder, Art& art, const Sounds& sounds, Cache& cache);

}  // namespace kest::packer
