/*
 * Appends JSON to one string, or passes it to a sink in pieces. Values, opening brackets and keys
 * go through Item, which puts a comma first if needsComma_ says that something precedes them on
 * the same level. Closing brackets bypass it, and are also where a piece that has grown large
 * enough is handed on, so a caller that streams must end with Finish.
 */
#include "engine/json/writer.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <iterator>

namespace kest::json {
namespace {

// Numbers whose decimal exponent lies outside these are written in scientific form.
constexpr int kLowestPlainExponent = -4;
constexpr int kHighestPlainExponent = 14;

// Lays out significant digits, the first of which stands for 10^exponent.
std::string PlaceDigits(std::string digits, int exponent) {
  // The digits 125 give 12.5 for exponent 1, 0.0125 for -2, 12500 for 4 and 1.25E+20 for 20. The
  // inner call has exponent 0, so it goes no deeper.
  if (exponent < kLowestPlainExponent || exponent > kHighestPlainExponent) {
    return PlaceDigits(std::move(digits), 0) + (exponent < 0 ? "E" : "E+") + std::to_string(exponent);
  }
  if (exponent < 0) return "0." + std::string(-exponent - 1, '0') + digits;
  const std::size_t wholeDigits = exponent + 1;
  if (digits.size() > wholeDigits) return digits.insert(wholeDigits, ".");
  return digits.append(wholeDigits - digits.size(), '0');
}

// Kept a template so that a float gets its own shortest digits: 0.1f becomes 0.1, not the longer
// expansion it has as a double.
template <class Real>
std::string RealText(Real value) {
  if (value == 0 || !std::isfinite(value)) return "0";
  char buffer[32];
  std::string digits(buffer,
                     std::to_chars(buffer, std::end(buffer), std::abs(value), std::chars_format::scientific).ptr);
  const std::size_t mark = digits.find('e');
  // For 12.5 the buffer holds 1.25e+01. The exponent is parsed before the resize cuts it off, and
  // the string's terminator ends the parse.
  const int exponent = std::atoi(&digits[mark + 1]);
  digits.resize(mark);
  std::erase(digits, '.');
  return (value < 0 ? "-" : "") + PlaceDigits(std::move(digits), exponent);
}

}  // namespace

void Writer::WriteInt(std::int64_t value) {
  char digits[24];
  Item().append(digits, std::to_chars(digits, std::end(digits), value).ptr);
}

void Writer::WriteFloat(float value) { Item() += RealText(value); }

void Writer::WriteDouble(double value) { Item() += RealText(value); }

void Writer::WriteString(std::string_view text) {
  Item() += '"';
  for (const char c : text) {
    switch (c) {
      case '"': text_ += "\\\""; break;
      case '\\': text_ += "\\\\"; break;
      case '\b': text_ += "\\b"; break;
      case '\t': text_ += "\\t"; break;
      case '\n': text_ += "\\n"; break;
      case '\f': text_ += "\\f"; break;
      case '\r': text_ += "\\r"; break;
      // The cast matters where char is signed: bytes of UTF-8 text beyond ASCII would otherwise be
      // negative and pass for control characters.
      default:
        // Every JSON reader refuses the other control characters raw.
        if (static_cast<unsigned char>(c) < 0x20) {
          constexpr char kHex[] = "0123456789abcdef";
          text_ += "\\u00";
          text_ += kHex[c >> 4];
          text_ += kHex[c & 0xf];
        } else {
          text_ += c;
        }
    }
  }
  text_ += '"';
}

void Writer::WriteKey(std::string_view key) {
  WriteString(key);
  text_ += ':';
  // WriteString has just asked for a comma, but the value must follow the colon directly.
  needsComma_ = false;
}

std::string& Writer::Item() {
  if (std::exchange(needsComma_, true)) text_ += ',';
  return text_;
}

void Writer::Lead(std::string_view bytes) {
  Item() += bytes;
  needsComma_ = false;
}

void Writer::Close(char closer) {
  text_ += closer;
  // Set even for an empty list, whose closing bracket needs no comma before it but whose successor
  // does.
  needsComma_ = true;
  if (sink_ && text_.size() >= piece_) Finish();
}

void Writer::StreamTo(std::function<void(std::string_view)> sink, std::size_t piece) {
  sink_ = std::move(sink);
  piece_ = piece;
}

void Writer::Finish() {
  if (!sink_ || text_.empty()) return;
  sink_(text_);
  // The sink's view is valid only during the call. needsComma_ is kept, so the next piece starts
  // with a comma where one is due.
  text_.clear();
}

}  // namespace kest::json
