// On the push channel a frame is its length, its protocol id and a JSON body. Both numbers are big-endian and 32 bits
// wide, and the length counts what follows it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "protocol/core/push.h"

namespace kest {

struct KTFrame {
  ChannelServerProtocol id;
  std::string bytes;

  std::string Encode() const;
};

// Puts frames together from a stream, however it was cut.
class KTMsgResolver {
 public:
  static constexpr std::size_t BUFF_SIZE = 1'048'576;
  static constexpr std::size_t HEAD_SIZE = 4;
  static constexpr std::size_t PROTOCOL_SIZE = 4;

  void Receive(std::string_view bytes);
  // Nothing until a frame is whole. A length that no frame can have throws IoError.
  std::optional<KTFrame> Next();

 private:
  std::string buffer;
  std::size_t offset = 0;
};

}  // namespace kest
