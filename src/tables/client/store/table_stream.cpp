/*
 * Keeps the server's tables as files in one folder per DistTarget, either plain or as AES text in
 * Base64. Write and Read take the pass phrase from the current config, so a file reads back only
 * under the phrase it was written with. ReadJson asks the index held by KeTableStreamVersion
 * whether to decrypt, then goes the same way as Read. Texts deciphered during repeated loads are
 * kept in memory.
 */
#include "tables/client/store/table_stream.h"

#include <unordered_map>

#include "core/config/config.h"
#include "core/debug.h"
#include "engine/io/crypto.h"
#include "engine/io/files.h"
#include "engine/resources/resources.h"
#include "engine/text/format.h"
#include "engine/text/strings.h"
#include "tables/client/store/table_stream_version.h"
#include "tables/shared_rows.h"

namespace kest {
namespace {

namespace fs = std::filesystem;

// A phrase of 20 bytes loses its last 4, and one of 5 gets 11 zero bytes.
std::string KeyOf(std::string_view passPhrase) {
  constexpr std::size_t kKeySize = 16;
  std::string key(passPhrase);
  key.resize(kKeySize);
  return key;
}

const std::string& Password() { return KeConfigManager::Current().TablePassPhrase; }

// While the same files are loaded again and again, a file is deciphered again only when its text has changed.
std::string DecryptKept(std::string_view fileName, const std::string& text) {
  struct Deciphered {
    std::string text;
    std::string password;
    std::string plain;
  };
  [[clang::no_destroy]] static std::unordered_map<std::string, Deciphered> kept;
  // Outside those two modes the kept plain texts are dropped, which gives their memory back.
  if (!Resources::IsKeepingLoaded() && !IsSharingParsedTables()) {
    kept.clear();
    return AES::Decrypt(text, Password());
  }
  Deciphered& entry = kept[std::string(fileName)];
  // The password is compared too, because the same text deciphers differently under another one.
  // If Decrypt throws, the entry keeps its old contents, as the new value is built before it is
  // assigned.
  if (entry.text != text || entry.password != Password()) entry = {text, Password(), AES::Decrypt(text, Password())};
  return entry.plain;
}

}  // namespace

std::string AES::Encrypt(std::string_view text, std::string_view passPhrase) {
  const std::string key = KeyOf(passPhrase);
  return Base64Encode(AesCbcEncrypt(text, key, key));
}

std::string AES::Decrypt(std::string_view text, std::string_view passPhrase) {
  const std::string key = KeyOf(passPhrase);
  return AesCbcDecrypt(Base64Decode(text), key, key);
}

fs::path KeTableStreamWriter::GetPath() {
  return DataFolder() / "ServerTable" / EnumName(KeConfigManager::Current().DistTarget);
}

fs::path KeTableStreamWriter::GetPath(std::string_view fileName) { return GetPath() / fileName; }

// Lies inside the store, so emptying the store clears it as well.
fs::path KeTableStreamWriter::GetTempPath() { return GetPath("dfe52bee34a3502d"); }

void KeTableStreamWriter::Write(std::string_view fileName, std::string_view text, bool encrypt) {
  if (Contains(fileName, "/")) throw IoError(Format("{0} is not a file name", fileName));
  WriteFile(GetPath(fileName), encrypt ? AES::Encrypt(text, Password()) : text);
}

void KeTableStreamWriter::DeleteFiles(const fs::path& folder) {
  std::error_code error;
  for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
    // A failed removal does not end the loop, since increment sets the error anew. A folder that
    // does not exist gives the end iterator at once.
    fs::remove_all(entry->path(), error);
  }
}

std::string KeTableStreamReader::ReadText(const fs::path& path) {
  // A first run has no tables yet, which is no fault.
  if (!FileExists(path)) return {};
  try {
    return ReadTextFile(path);
  } catch (const IoError& error) {
    KeDebug::LogWarning(error.what());
    return {};
  }
}

std::string KeTableStreamReader::Read(std::string_view fileName, bool useDescrypt) {
  const std::string text = ReadText(KeTableStreamWriter::GetPath(fileName));
  // Empty text stands for a missing or unreadable file here and skips the cipher.
  return useDescrypt && !text.empty() ? DecryptKept(fileName, text) : text;
}

// Until an index is in memory, IsEncryptFile answers false and the stored text comes back
// undeciphered.
std::string KeTableStreamReader::ReadJson(std::string_view fileName) {
  return Read(fileName, KeTableStreamVersion::Instance().IsEncryptFile(fileName));
}

}  // namespace kest
