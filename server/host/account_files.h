#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string_view>

namespace kest::server {

// Makes the folder if need be, and the user's alone. Gives the folder.
const std::filesystem::path& MakePrivateFolder(const std::filesystem::path& folder);
// The file with this added to its name, as its log or a draft of it is named.
std::filesystem::path With(const std::filesystem::path& file, std::string_view end);
// The first of the name, NAME.2 and on that is free, so that nothing kept aside is written over.
std::filesystem::path FreeName(const std::filesystem::path& file);
// What was renamed in the file's folder is on the disk; throws IoError where the folder cannot be opened or synced.
void SyncFolderOf(const std::filesystem::path& file);
void RenameSynced(const std::filesystem::path& from, const std::filesystem::path& to);
// A copy, the user's alone, on the disk before this returns.
void CopySynced(const std::filesystem::path& from, const std::filesystem::path& to);
// Moves the file, and each beside it that `ends` names, under the first free name in `folder`, never written over;
// where the folder cannot take them (a plain file in its place, or a folder not ours to write), beside the file under
// its name and ".damaged", logged. Hears each move. Gives where the file went.
std::filesystem::path MoveAside(const std::filesystem::path& file, const std::filesystem::path& folder,
                                std::initializer_list<std::string_view> ends, const std::function<void()>& onEach = {});
// What SQLite keeps beside a database closed, which must not follow it to another name.
void RemoveBeside(const std::filesystem::path& file);
void RemoveDatabase(const std::filesystem::path& file);

// What the system says of a file: any write to it, by whatever program, gives it another change time, which no program
// can set back.
struct FileStamp {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t size = 0;
  std::int64_t changedAt = 0;
  std::int64_t modifiedAt = 0;
  bool operator==(const FileStamp&) const = default;
};
// A database's stamp and its log's, the log's none where there is none; none at all where the file cannot be read, or
// changed too lately to tell a later change from it.
struct DatabaseStamp {
  FileStamp file;
  std::optional<FileStamp> log;
  bool operator==(const DatabaseStamp&) const = default;
};
std::optional<DatabaseStamp> StampOf(const std::filesystem::path& database);

// A database written whole under a draft's name, checked and only then renamed to its own, so that a step cut short or
// refused leaves nothing in part: what fails leaves no draft, and throws.
struct WholeFile {
  std::filesystem::path draft;
  std::filesystem::path target;
  // Writes the draft, which is gone before it starts.
  std::function<void(const std::filesystem::path& draft)> write;
  // Throws where the draft is not as it should be; it may finish the draft too, and leaves it closed.
  std::function<void(const std::filesystem::path& draft)> check;
  // Runs once the draft is checked, before it takes the name, as a backup moves the last one aside.
  std::function<void()> placing = {};
};
void WriteWhole(const WholeFile& step);

}  // namespace kest::server
