#include "server/host/account_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "engine/base/log.h"
#include "engine/io/files.h"
#include "engine/text/format.h"
#include "server/host/database.h"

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

// A rename is on the disk only once its folder is synced: one that cannot be is the machine's trouble, told, never
// taken for done.
void SyncFolderOf(const std::filesystem::path& file) {
  const std::filesystem::path folder = file.parent_path().empty() ? "." : file.parent_path();
  const int opened = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (opened < 0) {
    const int error = errno;
    throw Unsynced(Format("cannot open the folder {0} to sync it: {1}", folder.string(), std::strerror(error)));
  }
  const int synced = fsync(opened);
  const int error = errno;
  close(opened);
  if (synced != 0) throw Unsynced(Format("cannot sync the folder {0}: {1}", folder.string(), std::strerror(error)));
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
    throw Unsynced(Format("cannot sync {0}", to.string()));
  }
  close(file);
}

std::filesystem::path MoveAside(const std::filesystem::path& file, const std::filesystem::path& folder,
                                std::initializer_list<std::string_view> ends, const std::function<void()>& onEach) {
  const auto moveTo = [&](const std::filesystem::path& aside) {
    for (const std::string_view end : ends) {
      if (!FileExists(With(file, end))) continue;
      std::filesystem::rename(With(file, end), With(aside, end));
      if (onEach) onEach();
    }
    return aside;
  };
  const std::filesystem::path aside = FreeName(MakePrivateFolder(folder) / file.filename());
  try {
    return moveTo(aside);
  } catch (const std::filesystem::filesystem_error& error) {
    // Once the folder took the file, what failed is no refusal of the folder's.
    if (FileExists(aside)) throw;
    const std::filesystem::path beside = FreeName(With(file, ".damaged"));
    LogError(Format("[Server] {0} cannot take {1} ({2}); it is kept as {3}", folder.string(), file.filename().string(),
                    error.code().message(), beside.string()));
    return moveTo(beside);
  }
}

namespace {

std::int64_t Nanoseconds(const timespec& time) {
  constexpr std::int64_t kNanoseconds = 1'000'000'000;
  return static_cast<std::int64_t>(time.tv_sec) * kNanoseconds + time.tv_nsec;
}

std::optional<FileStamp> FileStampOf(const std::filesystem::path& file) {
  struct stat status{};
  if (stat(file.c_str(), &status) != 0) return std::nullopt;
  return FileStamp{.device = status.st_dev,
                   .inode = status.st_ino,
                   .size = status.st_size,
                   .changedAt = Nanoseconds(status.st_ctim),
                   .modifiedAt = Nanoseconds(status.st_mtim)};
}

}  // namespace

std::optional<DatabaseStamp> StampOf(const std::filesystem::path& database) {
  const std::optional<FileStamp> file = FileStampOf(database);
  if (!file) return std::nullopt;
  DatabaseStamp stamp{.file = *file, .log = FileStampOf(With(database, "-wal"))};
  // SQLite run by the superuser gives the log to the database's owner at each opening, which changes the log's change
  // time and nothing that a write changes.
  if (stamp.log) stamp.log->changedAt = 0;
  // The system times a change by the tick of its coarse clock: a file changed within the present tick could be changed
  // again within it and keep its stamp.
  timespec now{};
  clock_gettime(CLOCK_REALTIME_COARSE, &now);
  const std::int64_t tick = Nanoseconds(now);
  if (stamp.file.changedAt >= tick || (stamp.log && stamp.log->modifiedAt >= tick)) return std::nullopt;
  return stamp;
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
