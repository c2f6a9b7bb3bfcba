#pragma once

#include <string>
#include <string_view>

#include "engine/json/value.h"

namespace kest {

// A JSON object from an SDK. Anything unreadable has no members.
class SdkPayload {
 public:
  explicit SdkPayload(std::string_view text) {
    try {
      value = json::Parse(text);
    } catch (const json::ParseError&) {
    }
  }

  const json::Value& operator[](std::string_view key) const { return value[key]; }
  // A number as its digits; empty when the member is missing.
  std::string Text(std::string_view key) const {
    return value[key].IsNumber() ? value[key].ToJson() : value[key].AsString();
  }

 private:
  json::Value value;
};

}  // namespace kest
