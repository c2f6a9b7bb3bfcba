#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

namespace kest {

// A string that remembers being null on the wire. A null one reads as an empty one.
class NullableString : public std::string {
 public:
  NullableString() = default;
  NullableString(std::nullptr_t) : null_(true) {}
  NullableString(const char* text) : std::string(text) {}
  NullableString(std::string text) : std::string(std::move(text)) {}
  NullableString(std::string_view text) : std::string(text) {}

  bool IsNull() const { return null_ && empty(); }

 private:
  bool null_ = false;
};

// What a player wrote: a name, a message, a notice. The schemas mark such fields `player_text`, and the text layer
// shows them as written, reading no tags and no expressions from them.
class PlayerString : public NullableString {
 public:
  using NullableString::NullableString;
  PlayerString() = default;
  PlayerString(NullableString text) : NullableString(std::move(text)) {}
};

}  // namespace kest
