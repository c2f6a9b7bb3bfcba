#include "server/host/account_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/base/log.h"
#include "engine/io/files.h"
#include "engine/text/format.h"

namespace kest::server {

const std::filesystem::path& MakePrivateFolder(const std::filesystem::path& folder) {
  try {
    // Those above it that it makes are hers alone too.
    CreateFolders(folder);
  } catch (const IoError& error) {
    LogError(Format("[Server] {0}", error.what()));
  }
  chmod(folder.c_str(), 0700);
  return folder;
}

std::filesystem::path With(const std::filesystem::path& file, std::string_view end) {
  return std::filesystem::path(file) += end;
}

std::filesystem::path FreeName(const std::filesystem::path& file) {
  std::filesystem::path free = file;
  for (int number = 2; FileExists(free); ++number) free = std::filesystem::path(file) += Format(".{0}", number);
  return free;
}

void SyncFolderOf(const std::filesystem::path& file) {
  if (const int folder = open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); folder >= 0) {
    fsync(folder);
    close(folder);
  }
}

void RenameSynced(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::filesystem::rename(from, to);
  SyncFolderOf(to);
}

void CopySynced(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
  chmod(to.c_str(), 0600);
  const int file = open(to.c_str(), O_RDONLY | O_CLOEXEC);
  if (file < 0 || fsync(file) != 0) {
    if (file >= 0) close(file);
    throw IoError(Format("cannot sync {0}", to.string()));
  }
  close(file);
}

void RemoveBeside(const std::filesystem::path& file) {
  std::error_code ignored;
  for (const char* end : {"-wal", "-shm", "-journal"}) std::filesystem::remove(With(file, end), ignored);
}

void RemoveDatabase(const std::filesystem::path& file) {
  RemoveBeside(file);
  std::error_code ignored;
  std::filesystem::remove(file, ignored);
}

void WriteWhole(const WholeFile& step) {
  RemoveDatabase(step.draft);
  try {
    step.write(step.draft);
    step.check(step.draft);
    RemoveBeside(step.draft);
    if (step.placing) step.placing();
    RenameSynced(step.draft, step.target);
  } catch (...) {
    RemoveDatabase(step.draft);
    throw;
  }
}

}  // namespace kest::server
