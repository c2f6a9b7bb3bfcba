#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kest {

// Zlib wraps the DEFLATE stream in a header and a checksum; Raw is the bare stream.
enum class DeflateFormat { Zlib, Raw };

// `level` is zlib's: 1 the fastest, 9 the smallest, -1 its default, 6.
std::string Deflate(std::string_view bytes, DeflateFormat format = DeflateFormat::Zlib, int level = -1);

// Ignores what follows the stream. Throws IoError when it is damaged, cut short, or holds more than `maxSize` bytes.
std::string Inflate(std::string_view bytes, std::size_t maxSize, DeflateFormat format = DeflateFormat::Zlib);

}  // namespace kest
