// The folder that holds the server's tables on the device. Safe on a worker thread, ReadJson aside.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace kest {

// AES-128-CBC as Base64 text. The stored files' format takes the pass phrase's first 16 bytes as both key and IV.
namespace AES {
std::string Encrypt(std::string_view text, std::string_view passPhrase);
// Throws IoError.
std::string Decrypt(std::string_view text, std::string_view passPhrase);
}  // namespace AES

// Writing throws IoError.
namespace KeTableStreamWriter {

std::filesystem::path GetPath();
std::filesystem::path GetPath(std::string_view fileName);
// Used only during a sync.
std::filesystem::path GetTempPath();

// The folder is flat, so a name with a "/" fails.
void Write(std::string_view fileName, std::string_view text, bool encrypt);
// Empties the folder as far as it can.
void DeleteFiles(const std::filesystem::path& folder);

}  // namespace KeTableStreamWriter

// A file that cannot be read is logged and gives the empty text; one that does not decrypt throws IoError.
namespace KeTableStreamReader {

std::string ReadText(const std::filesystem::path& path);
std::string Read(std::string_view fileName, bool useDescrypt);
// Decrypts the file when the index says that it is encrypted.
std::string ReadJson(std::string_view fileName);

}  // namespace KeTableStreamReader

}  // namespace kest
