/*
 * Wraps OpenSSL, zlib and xxHash in functions on strings of raw bytes, and converts such bytes to
 * Base64 and hex. Check turns the status of an OpenSSL call into an IoError, and both directions
 * of AES share AesCbc. Nothing is kept between calls: a checksum over several pieces goes on from
 * the result that the caller passes back.
 */
#include "engine/io/crypto.h"

#include <openssl/evp.h>
#include <openssl/rand.h>
#include <xxhash.h>
#include <zlib.h>

#include <array>
#include <memory>

#include "engine/io/files.h"

namespace kest {
namespace {

constexpr std::size_t kAesBlockSize = 16;

const unsigned char* In(std::string_view bytes) { return reinterpret_cast<const unsigned char*>(bytes.data()); }
unsigned char* Out(std::string& bytes) { return reinterpret_cast<unsigned char*>(bytes.data()); }

void Check(int status, const char* failure) {
  // OpenSSL reports failure as 0 or as a negative number, so only 1 passes.
  if (status != 1) throw IoError(failure);
}

// The length of the key alone picks the variant; a key is never cut or filled up to fit.
const EVP_CIPHER* AesFor(std::string_view key) {
  if (key.size() == 16) return EVP_aes_128_cbc();
  if (key.size() == 24) return EVP_aes_192_cbc();
  if (key.size() == 32) return EVP_aes_256_cbc();
  throw IoError("an AES key has 16, 24 or 32 bytes");
}

std::string AesCbc(std::string_view input, std::string_view key, std::string_view iv, bool encrypt) {
  // OpenSSL reads 16 bytes from the pointer whatever the view's length, so a shorter IV would be
  // read past its end.
  if (iv.size() != kAesBlockSize) throw IoError("an AES IV has 16 bytes");
  // The cipher counts in int. Leaving one block free keeps the padded output within that range
  // too.
  if (input.size() > INT32_MAX - kAesBlockSize) throw IoError("too much data for the cipher");
  const std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(EVP_CIPHER_CTX_new(),
                                                                                EVP_CIPHER_CTX_free);
  const char* failure = encrypt ? "cannot encrypt the data" : "the data does not decrypt";
  // Padding adds 1 to 16 bytes: 5 bytes become 16, and 16 become 32.
  std::string output(input.size() + kAesBlockSize, '\0');
  int body = 0;
  int tail = 0;
  Check(EVP_CipherInit(context.get(), AesFor(key), In(key), In(iv), encrypt), failure);
  Check(EVP_CipherUpdate(context.get(), Out(output), &body, In(input), input.size()), failure);
  // Writes the last block behind the body. When decrypting, this is where wrong padding shows, as
  // it does with most wrong keys.
  Check(EVP_CipherFinal(context.get(), Out(output) + body, &tail), failure);
  output.resize(body + tail);
  return output;
}

// These are negative to stay apart from the letters' values, 0 to 63.
constexpr std::int8_t kInvalid = -1;
constexpr std::int8_t kBlank = -2;
constexpr std::int8_t kPadding = -3;

constexpr std::array<std::int8_t, 256> kBase64Values = [] {
  constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::array<std::int8_t, 256> values{};
  values.fill(kInvalid);
  for (std::size_t i = 0; i < kAlphabet.size(); ++i) values[kAlphabet[i]] = i;
  values[' '] = values['\t'] = values['\r'] = values['\n'] = kBlank;
  values['='] = kPadding;
  return values;
}();

}  // namespace

std::uint32_t Crc32(std::string_view bytes, std::uint32_t previous) {
  // For a null buffer crc32_z returns its starting value instead of `previous`, and an empty view
  // may hold null, so the running checksum would be lost.
  return bytes.empty() ? previous : crc32_z(previous, In(bytes), bytes.size());
}

std::uint32_t Crc32OfFile(const std::filesystem::path& path) {
  std::uint32_t crc = 0;
  ReadFileInChunks(path, [&](std::string_view chunk) { crc = Crc32(chunk, crc); });
  return crc;
}

std::uint32_t Xxh32(std::string_view bytes, std::uint32_t seed) { return XXH32(bytes.data(), bytes.size(), seed); }

std::string Md5(std::string_view bytes) {
  std::string digest(16, '\0');
  Check(EVP_Digest(bytes.data(), bytes.size(), Out(digest), nullptr, EVP_md5(), nullptr), "MD5 is not available");
  return digest;
}

std::string Pbkdf2Sha1(std::string_view password, std::string_view salt, int iterations, std::size_t length) {
  std::string key(length, '\0');
  Check(PKCS5_PBKDF2_HMAC_SHA1(password.data(), password.size(), In(salt), salt.size(), iterations, length, Out(key)),
        "cannot derive a key");
  return key;
}

std::string SecureRandomBytes(std::size_t count) {
  std::string bytes(count, '\0');
  Check(RAND_bytes(Out(bytes), count), "no secure random numbers are available");
  return bytes;
}

std::string AesCbcEncrypt(std::string_view plain, std::string_view key, std::string_view iv) {
  return AesCbc(plain, key, iv, true);
}

std::string AesCbcDecrypt(std::string_view cipher, std::string_view key, std::string_view iv) {
  return AesCbc(cipher, key, iv, false);
}

std::string Base64Encode(std::string_view bytes) {
  // Three bytes become four letters, and a last partial group is padded: 4 bytes give (4 + 2) / 3
  // * 4 = 8. The extra 1 is for the zero that EVP_EncodeBlock writes at the end, which the resize
  // drops.
  std::string text((bytes.size() + 2) / 3 * 4 + 1, '\0');
  text.resize(EVP_EncodeBlock(Out(text), In(bytes), bytes.size()));
  return text;
}

// Shifts six bits in per letter and writes a byte once eight are there. For "TWE=", T and W (19,
// 22) make 1238, and 1238 >> 4 is 77, 'M'; E (4) makes 79236, whose bits above the lowest two end
// in 97, 'a'.
std::string Base64Decode(std::string_view text) {
  // Written in place: the stored tables are megabytes, and appending byte by byte was most of reading them.
  std::string bytes(text.size() / 4 * 3 + 3, '\0');
  // The buffer's 3 spare bytes hold what an unfinished last group writes before the length test
  // below refuses it.
  char* out = bytes.data();
  std::size_t letters = 0;
  std::size_t padding = 0;
  unsigned bits = 0;
  for (const unsigned char letter : text) {
    const std::int8_t value = kBase64Values[letter];
    if (value == kBlank) continue;
    if (value == kPadding) {
      ++padding;
      continue;
    }
    // Once padding has begun, only more padding or blanks may follow.
    if (value == kInvalid || padding > 0) throw IoError("the text is not Base64");
    bits = bits << 6 | value;
    // Every letter of a group but its first completes a byte.
    if (const int place = letters++ % 4) *out++ = static_cast<char>(bits >> (6 - 2 * place));
  }
  // Text without its padding fails the second test. A last group of one letter holds no whole
  // byte; it would need three signs of padding, which the first test refuses.
  if (padding > 2 || (letters + padding) % 4 != 0) throw IoError("the text is not Base64");
  bytes.resize(static_cast<std::size_t>(out - bytes.data()));
  return bytes;
}

std::string ToHex(std::string_view bytes) {
  constexpr std::string_view kDigits = "0123456789abcdef";
  std::string text;
  // The high half comes first: 10 becomes 0a.
  for (const unsigned char byte : bytes) text += {kDigits[byte >> 4], kDigits[byte & 15]};
  return text;
}

}  // namespace kest
