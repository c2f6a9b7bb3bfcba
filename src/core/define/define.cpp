#include "core/define/define.h"

#include <cstdint>
#include <cstring>

#include "engine/io/compression.h"
#include "engine/io/files.h"

namespace kest {

std::string KeDefine::Compress(std::string_view data) { return Deflate(data, DeflateFormat::Raw); }

std::string KeDefine::Decompress(std::string_view data) {
  constexpr std::uint32_t kLongest = 64 << 20;
  std::uint32_t length = 0;
  if (data.size() < sizeof length) throw IoError("the compressed data has no length");
  std::memcpy(&length, data.data() + data.size() - sizeof length, sizeof length);
  if (length > kLongest) throw IoError("the compressed data claims to be too long");
  if (length == 0) return {};

  std::string bytes = Inflate(data, kLongest, DeflateFormat::Raw);
  bytes.resize(length);
  return bytes;
}

}  // namespace kest
