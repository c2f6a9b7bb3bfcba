#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace kest {

// Zlib wraps the DEFLATE stream in a header and a checksum; Raw is the bare stream.
enum class DeflateFormat { Zlib, Raw };

// `level` is zlib's: 1 the fastest, 9 the smallest, -1 its default, 6.
std::string Deflate(std::string_view bytes, DeflateFormat format = DeflateFormat::Zlib, int level = -1);

// Deflates a text handed to it in pieces, so that the whole of it is never held: only what it packed so far.
class Deflater {
 public:
  explicit Deflater(DeflateFormat format = DeflateFormat::Zlib, int level = -1);
  ~Deflater();
  Deflater(const Deflater&) = delete;
  Deflater& operator=(const Deflater&) = delete;

  void Write(std::string_view bytes);
  std::size_t WrittenBytes() const { return written_; }
  // The stream, ended. Nothing may be written after.
  std::string Finish() &&;

 private:
  struct Stream;
  std::unique_ptr<Stream> stream_;
  std::string packed_;
  std::size_t written_ = 0;
};

// Ignores what follows the stream. Throws IoError when it is damaged, cut short, or holds more than `maxSize` bytes.
std::string Inflate(std::string_view bytes, std::size_t maxSize, DeflateFormat format = DeflateFormat::Zlib);

}  // namespace kest
