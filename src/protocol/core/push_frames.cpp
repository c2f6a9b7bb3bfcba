/*
 * Encodes push frames and cuts them back out of a byte stream. Receive adds bytes, then Next is
 * called until it returns nothing.
 */
#include "protocol/core/push_frames.h"

#include "engine/io/files.h"

namespace kest {
namespace {

std::string IntToBytes(std::uint32_t number) {
  return {static_cast<char>(number >> 24), static_cast<char>(number >> 16), static_cast<char>(number >> 8),
          static_cast<char>(number)};
}

std::uint32_t BytesToInt(std::string_view bytes) {
  std::uint32_t number = 0;
  // Unsigned, so that a byte from 0x80 up does not spread its sign over the higher bits.
  for (const unsigned char byte : bytes.substr(0, sizeof number)) number = number << 8 | byte;
  return number;
}

}  // namespace

std::string KTFrame::Encode() const {
  // A two-byte body gives length 6 and 10 bytes in all.
  return IntToBytes(KTMsgResolver::PROTOCOL_SIZE + bytes.size()) + IntToBytes(static_cast<int>(id)) + bytes;
}

// Drops the frames already handed out, here and not in Next, so the buffer shifts once per read.
void KTMsgResolver::Receive(std::string_view bytes) { buffer.erase(0, std::exchange(offset, 0)).append(bytes); }

std::optional<KTFrame> KTMsgResolver::Next() {
  std::string_view rest = std::string_view(buffer).substr(offset);
  if (rest.size() < HEAD_SIZE) return std::nullopt;
  const std::size_t msgSize = BytesToInt(rest);
  // Checked before the body is complete, so a bad length fails at once instead of waiting for
  // bytes.
  if (msgSize < PROTOCOL_SIZE || msgSize > BUFF_SIZE) throw IoError("a push frame has an impossible length");
  rest = rest.substr(HEAD_SIZE, msgSize);
  if (rest.size() < msgSize) return std::nullopt;

  offset += HEAD_SIZE + msgSize;
  return KTFrame{static_cast<ChannelServerProtocol>(BytesToInt(rest)), std::string(rest.substr(PROTOCOL_SIZE))};
}

}  // namespace kest
