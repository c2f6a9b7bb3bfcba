#include "engine/io/compression.h"

#define ZLIB_CONST
#include <zlib.h>

#include <memory>

#include "engine/io/files.h"
#include "engine/text/format.h"

namespace kest {
namespace {

int WindowBits(DeflateFormat format) { return format == DeflateFormat::Raw ? -MAX_WBITS : MAX_WBITS; }

// Feeds all of `bytes` through an initialised stream.
std::string Pump(z_stream& stream, int (*step)(z_streamp, int), int flush, std::string_view bytes,
                 std::size_t maxSize) {
  if (bytes.size() > UINT32_MAX) throw IoError("too much data for one stream");
  stream.next_in = reinterpret_cast<const Bytef*>(bytes.data());
  stream.avail_in = bytes.size();
  std::string output;
  char chunk[16384];
  for (int status = Z_OK; status != Z_STREAM_END;) {
    stream.next_out = reinterpret_cast<Bytef*>(chunk);
    stream.avail_out = sizeof chunk;
    status = step(&stream, flush);
    if (status != Z_OK && status != Z_STREAM_END) {
      throw IoError(Format("damaged compressed data: {0}", stream.msg ? stream.msg : "it ends early"));
    }
    output.append(chunk, sizeof chunk - stream.avail_out);
    if (output.size() > maxSize) throw IoError(Format("compressed data holds more than {0} bytes", maxSize));
  }
  return output;
}

using StreamGuard = std::unique_ptr<z_stream, int (*)(z_streamp)>;

}  // namespace

std::string Deflate(std::string_view bytes, DeflateFormat format, int level) {
  constexpr int kMemoryLevel = 8;
  z_stream stream{};
  deflateInit2(&stream, level, Z_DEFLATED, WindowBits(format), kMemoryLevel, Z_DEFAULT_STRATEGY);
  const StreamGuard guard(&stream, deflateEnd);
  return Pump(stream, deflate, Z_FINISH, bytes, SIZE_MAX);
}

std::string Inflate(std::string_view bytes, std::size_t maxSize, DeflateFormat format) {
  z_stream stream{};
  inflateInit2(&stream, WindowBits(format));
  const StreamGuard guard(&stream, inflateEnd);
  return Pump(stream, inflate, Z_NO_FLUSH, bytes, maxSize);
}

}  // namespace kest
