#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

// Digests, ciphers and the text forms of bytes. What fails throws IoError.
namespace kest {

// Pass the previous result to go on with more bytes.
std::uint32_t Crc32(std::string_view bytes, std::uint32_t previous = 0);
std::uint32_t Crc32OfFile(const std::filesystem::path& path);
constexpr std::uint32_t ReverseBytes(std::uint32_t value) { return __builtin_bswap32(value); }
std::uint32_t Xxh32(std::string_view bytes, std::uint32_t seed = 0);
// The 16 raw bytes.
std::string Md5(std::string_view bytes);
std::string Pbkdf2Sha1(std::string_view password, std::string_view salt, int iterations, std::size_t length);
// Unpredictable, for salts and tokens.
std::string SecureRandomBytes(std::size_t count);

// With PKCS #7 padding. The key has 16, 24 or 32 bytes and the IV 16.
std::string AesCbcEncrypt(std::string_view plain, std::string_view key, std::string_view iv);
std::string AesCbcDecrypt(std::string_view cipher, std::string_view key, std::string_view iv);

// The standard alphabet, padded. Decoding skips white space.
std::string Base64Encode(std::string_view bytes);
std::string Base64Decode(std::string_view text);
// Lower case.
std::string ToHex(std::string_view bytes);

}  // namespace kest
