/*
 * Reads, writes and lists files, and decides where data and cache go. Reading runs through
 * ReadFileInChunks; writing runs through Write, which fills a draft and renames it over the
 * target, so that a reader finds the old contents or the new ones, not a part. Fail turns system
 * errors into IoError, while FileExists answers false. The data folder is one setting for the
 * whole process.
 */
#include "engine/io/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <system_error>

#include "engine/text/format.h"
#include "engine/text/strings.h"

namespace kest {
namespace {

namespace fs = std::filesystem;
using File = std::unique_ptr<std::FILE, decltype(&std::fclose)>;

// Takes the error as a number because errno could change during the formatting.
[[noreturn]] void Fail(std::string_view action, const fs::path& path, int error) {
  throw IoError(Format("cannot {0} {1}: {2}", action, path.string(), std::generic_category().message(error)));
}

// A folder that cannot be opened gives an empty list. The sort makes the result repeatable, since
// the system lists entries in no fixed order.
template <class Iterator>
std::vector<fs::path> SortedFiles(const fs::path& folder) {
  std::vector<fs::path> files;
  std::error_code ignored;
  for (const auto& entry : Iterator(folder, ignored)) {
    if (entry.is_regular_file(ignored)) files.push_back(entry.path());
  }
  std::ranges::sort(files);
  return files;
}

constexpr mode_t kPrivateFile = 0600;
constexpr mode_t kPrivateFolder = 0700;

// Truncated, and the user's alone even if it was there before.
int OpenPrivate(const fs::path& path) {
  const int descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, kPrivateFile);
  // open applies its mode only to a file it creates, so one that was there before needs this.
  if (descriptor >= 0) fchmod(descriptor, kPrivateFile);
  return descriptor;
}

fs::path DefaultDataFolder() {
  // The XDG specification has relative paths ignored, so only an absolute one counts.
  if (const char* data = std::getenv("XDG_DATA_HOME"); data && data[0] == '/') return fs::path(data) / "kest";
  const char* home = std::getenv("HOME");
  return fs::path(home ? home : ".") / ".local/share/kest";
}

// The environment is read on the first call; later changes to it have no effect here.
fs::path& DataFolderSetting() {
  [[clang::no_destroy]] static fs::path folder = DefaultDataFolder();
  return folder;
}

}  // namespace

void ReadFileInChunks(const fs::path& path, const std::function<void(std::string_view)>& onChunk) {
  // The e in the mode closes the descriptor in programs that this process starts.
  const File file(std::fopen(path.c_str(), "rbe"), std::fclose);
  if (!file) Fail("read", path, errno);
  char chunk[8192];
  while (const std::size_t count = std::fread(chunk, 1, sizeof chunk, file.get())) onChunk({chunk, count});
  // fread returns 0 at the end and on an error alike. By now the chunks before the error have
  // already been passed on.
  if (std::ferror(file.get())) Fail("read", path, errno);
}

std::string ReadFile(const fs::path& path) {
  std::string bytes;
  std::error_code error;
  // The size only saves reallocations: a file that has none, or that grows meanwhile, is still
  // read to its end.
  if (const auto size = fs::file_size(path, error); !error) bytes.reserve(size);
  ReadFileInChunks(path, [&](std::string_view chunk) { bytes += chunk; });
  return bytes;
}

std::string ReadTextFile(const fs::path& path) { return std::string(WithoutByteOrderMark(ReadFile(path))); }

// Climbs to the nearest folder that exists and creates the missing ones on the way back: with only
// a present, a/b/c makes b, then c.
void CreateFolders(const fs::path& folder) {
  std::error_code unknown;
  if (folder.empty() || fs::is_directory(folder, unknown)) return;
  CreateFolders(folder.parent_path());
  // Another thread or process may have created the folder since the check, so EEXIST is no
  // failure.
  if (mkdir(folder.c_str(), kPrivateFolder) != 0 && errno != EEXIST) Fail("create", folder, errno);
}

void CreateEmptyFile(const fs::path& path) {
  const int descriptor = OpenPrivate(path);
  if (descriptor < 0) Fail("create", path, errno);
  close(descriptor);
}

namespace {

// A sync of the folder makes the new name last as well as the bytes.
void SyncFolder(const fs::path& folder) {
  const int descriptor = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return;
  fsync(descriptor);
  close(descriptor);
}

void Write(const fs::path& path, std::string_view bytes, bool isSynced) {
  static std::atomic<unsigned> writeCount;
  try {
    CreateFolders(path.parent_path());
  } catch (const IoError&) {
    // Told below, when the file cannot be opened.
  }

  // The draft lies in the target's folder because rename cannot cross file systems. The process id
  // and the count keep simultaneous writers apart.
  const fs::path draft = path.parent_path() / Format(".{0}-{1}.tmp", getpid(), ++writeCount);
  const int descriptor = OpenPrivate(draft);
  File file(descriptor < 0 ? nullptr : fdopen(descriptor, "wb"), std::fclose);
  if (!file) {
    // Kept before close, which may set errno itself.
    const int error = errno;
    if (descriptor >= 0) close(descriptor);
    Fail("write", path, error);
  }
  // fsync reaches only what has left the C library's buffer, so fflush goes first. Both precede
  // the rename, or a crash could leave the new name on incomplete bytes.
  const bool written = (bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size()) &&
                       (!isSynced || (std::fflush(file.get()) == 0 && fsync(fileno(file.get())) == 0));
  // fclose may write the last buffered bytes, so its result counts as well. release() keeps the
  // guard from closing the file again.
  if (written && std::fclose(file.release()) == 0 && std::rename(draft.c_str(), path.c_str()) == 0) {
    if (isSynced) SyncFolder(path.parent_path());
    return;
  }

  const int error = errno;
  std::error_code ignored;
  fs::remove(draft, ignored);
  Fail("write", path, error);
}

}  // namespace

void WriteFile(const fs::path& path, std::string_view bytes) { Write(path, bytes, false); }

void WriteFileSynced(const fs::path& path, std::string_view bytes) { Write(path, bytes, true); }

// Gives nullopt for every IoError, not just for a missing file.
std::optional<std::string> TryReadFile(const fs::path& path) {
  try {
    return ReadFile(path);
  } catch (const IoError&) {
    return std::nullopt;
  }
}

bool FileExists(const fs::path& path) {
  std::error_code ignored;
  return fs::is_regular_file(path, ignored);
}

std::vector<fs::path> ListFiles(const fs::path& folder) { return SortedFiles<fs::directory_iterator>(folder); }

std::vector<fs::path> ListFilesRecursively(const fs::path& folder) {
  return SortedFiles<fs::recursive_directory_iterator>(folder);
}

bool IsSafeRelativePath(std::string_view name) {
  // The length is spelled out because the set contains a zero byte, where a plain literal would
  // end.
  if (name.empty() || name.starts_with('/') || name.find_first_of(std::string_view("\\\0", 2)) != name.npos)
    return false;
  // Compares whole parts: a/../b is refused, a..b is not.
  return !Split(name, '/').Contains("..");
}

fs::path DataFolder() { return DataFolderSetting(); }
void SetDataFolder(fs::path folder) { DataFolderSetting() = std::move(folder); }

namespace {

// While this holds a value, RequireRoom uses it in place of the disk's answer.
std::optional<std::uintmax_t>& RoomForTests() {
  [[clang::no_destroy]] static std::optional<std::uintmax_t> room;
  return room;
}

}  // namespace

// The base is initialised first, so the message is built before the parameter is moved into the
// member.
NoRoom::NoRoom(fs::path folder, std::uintmax_t missing)
    : IoError(Format("no room for {0} more bytes in {1}", missing, folder.string())),
      folder(std::move(folder)),
      missing(missing) {}

void RequireRoom(const fs::path& folder, std::uintmax_t bytes) {
  fs::path existing = folder;
  std::error_code error;
  // Only an existing path can be asked for its space, so this walks up from a folder yet to be
  // made. The root is its own parent, which ends the walk.
  while (!fs::exists(existing, error) && existing.has_parent_path() && existing != existing.parent_path())
    existing = existing.parent_path();
  const fs::space_info space = fs::space(existing, error);
  // A disk that does not say has room enough: the write itself will tell.
  const std::uintmax_t room = RoomForTests().value_or(error ? bytes : space.available);
  // Room for exactly `bytes` is enough. With 100 free and 150 wanted, 50 are missing.
  if (room < bytes) throw NoRoom(folder, bytes - room);
}

void SetRoomForTests(std::optional<std::uintmax_t> bytes) { RoomForTests() = bytes; }

fs::path CacheFolder() {
  if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache && cache[0] == '/') return fs::path(cache) / "kest";
  // An empty HOME counts as unset and leads on to the temporary folder.
  if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / ".cache/kest";
  return fs::temp_directory_path() / "kest-cache";
}

}  // namespace kest
