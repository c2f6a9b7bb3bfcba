/*
 * Packs and unpacks DEFLATE data with zlib, collecting the output through a 16 KiB buffer on the
 * stack. Deflate and Inflate take their whole input at once and share one loop, Pump. Deflater
 * keeps its stream open between calls, so Write may come many times before the one Finish.
 */
#include "engine/io/compression.h"

#define ZLIB_CONST
#include <zlib.h>

#include <memory>

#include "engine/io/files.h"
#include "engine/text/format.h"

namespace kest {
namespace {

// The sign is how zlib is told to leave out the wrapper; the window is the largest in both cases.
int WindowBits(DeflateFormat format) { return format == DeflateFormat::Raw ? -MAX_WBITS : MAX_WBITS; }

// Feeds all of `bytes` through an initialised stream.
std::string Pump(z_stream& stream, int (*step)(z_streamp, int), int flush, std::string_view bytes,
                 std::size_t maxSize) {
  // avail_in has 32 bits, so a longer input would be silently cut.
  if (bytes.size() > UINT32_MAX) throw IoError("too much data for one stream");
  stream.next_in = reinterpret_cast<const Bytef*>(bytes.data());
  stream.avail_in = bytes.size();
  std::string output;
  char chunk[16384];
  for (int status = Z_OK; status != Z_STREAM_END;) {
    stream.next_out = reinterpret_cast<Bytef*>(chunk);
    stream.avail_out = sizeof chunk;
    status = step(&stream, flush);
    // Input that is cut short ends in Z_BUF_ERROR, for which inflate leaves no message; hence the
    // fallback text.
    if (status != Z_OK && status != Z_STREAM_END) {
      throw IoError(Format("damaged compressed data: {0}", stream.msg ? stream.msg : "it ends early"));
    }
    output.append(chunk, sizeof chunk - stream.avail_out);
    // Checked after each chunk, so a small input that expands enormously is stopped at most 16384
    // bytes past the limit.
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
  // Frees zlib's state also when Pump throws.
  const StreamGuard guard(&stream, deflateEnd);
  return Pump(stream, deflate, Z_FINISH, bytes, SIZE_MAX);
}

struct Deflater::Stream {
  z_stream z{};
};

Deflater::Deflater(DeflateFormat format, int level) : stream_(std::make_unique<Stream>()) {
  constexpr int kMemoryLevel = 8;
  if (deflateInit2(&stream_->z, level, Z_DEFLATED, WindowBits(format), kMemoryLevel, Z_DEFAULT_STRATEGY) != Z_OK)
    throw IoError("zlib would not start a stream");
}

Deflater::~Deflater() { deflateEnd(&stream_->z); }

void Deflater::Write(std::string_view bytes) {
  z_stream& z = stream_->z;
  if (bytes.size() > UINT32_MAX) throw IoError("too much data for one piece");
  z.next_in = reinterpret_cast<const Bytef*>(bytes.data());
  z.avail_in = static_cast<uInt>(bytes.size());
  written_ += bytes.size();
  char chunk[16384];
  // A full buffer may mean that more output waits inside zlib, so the loop goes on until some room
  // is left. The last call may find nothing to do; zlib reports that as Z_BUF_ERROR, and the
  // stream stays usable.
  do {
    z.next_out = reinterpret_cast<Bytef*>(chunk);
    z.avail_out = sizeof chunk;
    deflate(&z, Z_NO_FLUSH);
    packed_.append(chunk, sizeof chunk - z.avail_out);
  } while (z.avail_in > 0 || z.avail_out == 0);
}

std::string Deflater::Finish() && {
  z_stream& z = stream_->z;
  z.next_in = nullptr;
  z.avail_in = 0;
  char chunk[16384];
  // With no input left, Z_FINISH drains what zlib still holds, one buffer a round, until the end
  // of the stream is out.
  for (int status = Z_OK; status != Z_STREAM_END;) {
    z.next_out = reinterpret_cast<Bytef*>(chunk);
    z.avail_out = sizeof chunk;
    status = deflate(&z, Z_FINISH);
    if (status != Z_OK && status != Z_STREAM_END) throw IoError("zlib would not end its stream");
    packed_.append(chunk, sizeof chunk - z.avail_out);
  }
  return std::move(packed_);
}

std::string Inflate(std::string_view bytes, std::size_t maxSize, DeflateFormat format) {
  z_stream stream{};
  inflateInit2(&stream, WindowBits(format));
  const StreamGuard guard(&stream, inflateEnd);
  return Pump(stream, inflate, Z_NO_FLUSH, bytes, maxSize);
}

}  // namespace kest
