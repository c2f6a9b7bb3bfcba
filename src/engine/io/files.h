#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// Throughout engine/io, bytes travel in std::string.
namespace kest {

// A file, archive or encoded text could not be read or written.
class IoError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// These throw IoError.
std::string ReadFile(const std::filesystem::path& path);
void ReadFileInChunks(const std::filesystem::path& path, const std::function<void(std::string_view)>& onChunk);
// Without its byte-order mark.
std::string ReadTextFile(const std::filesystem::path& path);
// Creates the folder if need be. Readers see the old content or the new, never a part of it. What this program writes,
// files and folders, is its user's alone.
void WriteFile(const std::filesystem::path& path, std::string_view bytes);
// The same, and on the disk before it returns, so that it outlasts a crash of the system too.
void WriteFileSynced(const std::filesystem::path& path, std::string_view bytes);
// The folder and those above it that are missing, for the user alone.
void CreateFolders(const std::filesystem::path& folder);
// Creates the file empty for the user alone, or empties it and makes it hers.
void CreateEmptyFile(const std::filesystem::path& path);

std::optional<std::string> TryReadFile(const std::filesystem::path& path);
bool FileExists(const std::filesystem::path& path);

// Sorted; empty when there is no such folder.
std::vector<std::filesystem::path> ListFiles(const std::filesystem::path& folder);
std::vector<std::filesystem::path> ListFilesRecursively(const std::filesystem::path& folder);

// Whether a name from outside stays inside the folder it is joined to.
bool IsSafeRelativePath(std::string_view name);

// Where everything kept between runs lives: $XDG_DATA_HOME/kest unless set. It may not exist yet.
std::filesystem::path DataFolder();
void SetDataFolder(std::filesystem::path folder);

// The disk has too little room for what is to be written in the folder.
class NoRoom : public IoError {
 public:
  NoRoom(std::filesystem::path folder, std::uintmax_t missing);
  std::filesystem::path folder;
  std::uintmax_t missing;
};
// Throws NoRoom unless the folder, or the nearest one above it that exists, has room for so many bytes.
void RequireRoom(const std::filesystem::path& folder, std::uintmax_t bytes);
// Tests stand in for a disk that has only this much room; nothing gives the disk's own answer again.
void SetRoomForTests(std::optional<std::uintmax_t> bytes);
// Where what can be made again is kept for this user, whatever the data folder: $XDG_CACHE_HOME/kest, or ~/.cache/kest
// (without a home, a folder of the temporary one).
std::filesystem::path CacheFolder();

}  // namespace kest
