#pragma once

#include <filesystem>

namespace kest::packer {

class Cache;

// Turns the resources folder into the content folder, touching only the files that change. Throws PackError for a
// mistake in the resources, before anything is written.
void Pack(const std::filesystem::path& resources, const std::filesystem::path& content, Cache& cache);

}  // namespace kest::packer
