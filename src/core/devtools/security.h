#pragma once

#include <string>
#include <string_view>

// A digest, and a cipher whose key comes from the build settings' pass phrase and salt. What fails throws IoError.
namespace kest::KeSecurity {

inline constexpr int keySize = 256;
inline constexpr int blockSize = 128;

// MD5 of the text's bytes, in lower-case hexadecimal.
std::string MakeHash(std::string_view text);

// AES in CBC mode with PKCS #7 padding, every call from the same vector.
std::string EncryptBytes(std::string_view bytes);
std::string DecryptBytes(std::string_view bytes);
// The same in Base64.
std::string Encrypt(std::string_view input);
std::string Decrypt(std::string_view input);

}  // namespace kest::KeSecurity
