#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

namespace kest::json {

// Writes JSON without any white space, and places the commas itself.
class Writer {
 public:
  void WriteNull() { Item() += "null"; }
  void WriteBool(bool value) { Item() += value ? "true" : "false"; }
  void WriteInt(std::int64_t value);
  // The shortest digits that read back as the same value. JSON has no infinities or NaN: they are written as 0.
  void WriteFloat(float value);
  void WriteDouble(double value);
  // The quotation mark, the backslash and the control characters are escaped; \b, \t, \n, \f and \r by their letters.
  void WriteString(std::string_view text);

  void BeginArray() { Lead("["); }
  void EndArray() { Close(']'); }
  void BeginObject() { Lead("{"); }
  void EndObject() { Close('}'); }
  void WriteKey(std::string_view key);
  // A key that already has its quotation marks and colon.
  void WriteEncodedKey(std::string_view bytes) { Lead(bytes); }

  // Room for a text of about that many bytes, so that a large one is not copied and faulted in as it grows.
  void Reserve(std::size_t bytes) { text_.reserve(bytes); }

  // Hands the text to `sink` a piece of at least `piece` bytes at a time, as each object or list closes, so that a
  // large text is never held whole; `Finish` hands it the rest.
  void StreamTo(std::function<void(std::string_view)> sink, std::size_t piece);
  void Finish();

  const std::string& Text() const& { return text_; }
  std::string Text() && { return std::move(text_); }

 private:
  std::string& Item();
  void Lead(std::string_view bytes);
  void Close(char closer);

  std::string text_;
  bool needsComma_ = false;
  std::function<void(std::string_view)> sink_;
  std::size_t piece_ = 0;
};

}  // namespace kest::json
