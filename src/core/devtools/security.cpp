#include "core/devtools/security.h"

#include "core/config/config.h"
#include "engine/io/crypto.h"
#include "engine/io/files.h"

namespace kest::KeSecurity {
namespace {

constexpr int kIterations = 1000;

struct Key {
  std::string _keys;
  std::string _iv;
};

std::string SaltBytes(std::string_view hex) {
  if (hex.size() % 2 != 0) throw IoError("The security salt is not hexadecimal");
  std::string bytes;
  for (std::size_t i = 0; i < hex.size(); i += 2)
    bytes.push_back(static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  return bytes;
}

// Derived once, from the settings as they are at the first use.
const Key& TheKey() {
  static const Key key = [] {
    const KeConfig& config = KeConfigManager::Current();
    const std::string stream =
        Pbkdf2Sha1(config.SecurityPassPhrase, SaltBytes(config.SecuritySalt), kIterations, (keySize + blockSize) / 8);
    return Key{stream.substr(0, keySize / 8), stream.substr(keySize / 8)};
  }();
  return key;
}

}  // namespace

std::string MakeHash(std::string_view text) { return ToHex(Md5(text)); }

std::string EncryptBytes(std::string_view bytes) { return AesCbcEncrypt(bytes, TheKey()._keys, TheKey()._iv); }
std::string DecryptBytes(std::string_view bytes) { return AesCbcDecrypt(bytes, TheKey()._keys, TheKey()._iv); }
std::string Encrypt(std::string_view input) { return Base64Encode(EncryptBytes(input)); }
std::string Decrypt(std::string_view input) { return DecryptBytes(Base64Decode(input)); }

}  // namespace kest::KeSecurity
