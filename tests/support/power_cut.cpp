#include "support/power_cut.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/io/files.h"
#include "engine/text/format.h"
#include "support/vfs_over.h"

namespace kest::test {
namespace {

// What one write or truncation took from a file: the bytes it replaced or cut off, of those the file held, and the
// file's size before it.
struct Undo {
  std::int64_t offset = 0;
  std::string bytes;
  std::int64_t sizeBefore = 0;
  // Of a write; none of a truncation.
  std::int64_t written = 0;
};

// A file by its path, as it stands since its last sync. The path may come to name another file, after a removal or a
// rename, so the file is known by its inode too.
struct Unsynced {
  dev_t device = 0;
  ino_t inode = 0;
  std::vector<Undo> undos;
};

struct CutFile : FileOver {
  // None for a file that goes as it closes, which no cut can leave behind.
  Unsynced* unsynced;
};

// A rename that no sync of its folders has reached the disk with yet, and what the name it took held before.
struct Renamed {
  std::filesystem::path from;
  std::filesystem::path to;
  std::optional<std::string> replaced;
};

// Every write, sync, rename and cut takes it, so that once the power has gone no other thread writes a byte.
std::mutex mutex;
// Never erased, so that an open file's entry stays where it is.
std::map<std::string, Unsynced> files;
// In the order made, since none of them can reach the disk before one made earlier.
std::vector<Renamed> renames;
// Set once, before the threads that write start.
std::atomic<bool> isWatching = false;
bool isKill = false;
// Where only one thread's steps are counted, that one.
std::optional<std::thread::id> counted;
int syncs = 0;
int cutAt = 0;
std::mt19937 chance;
// SQLite's own syncs of files and folders are counted as it asks for them, not again as the system's.
thread_local bool isInSqlite = false;
CutFile* CutOf(sqlite3_file* file) { return reinterpret_cast<CutFile*>(file); }

// Keeps what the bytes from `offset` on, `count` of them, hold now, before a write or truncation changes them; or
// says that it cannot, and then nothing may change them.
bool Remember(sqlite3_file* file, std::int64_t offset, std::int64_t count, std::int64_t written) {
  Unsynced* unsynced = CutOf(file)->unsynced;
  if (!unsynced) return true;
  sqlite3_file* real = RealOf(file);
  sqlite3_int64 size = 0;
  if (real->pMethods->xFileSize(real, &size) != SQLITE_OK) return false;
  Undo undo{.offset = offset, .sizeBefore = size, .written = written};
  const std::int64_t held = std::max<std::int64_t>(0, std::min(offset + count, undo.sizeBefore) - offset);
  undo.bytes.resize(held);
  if (held > 0 && real->pMethods->xRead(real, undo.bytes.data(), static_cast<int>(held), offset) != SQLITE_OK) {
    return false;
  }
  unsynced->undos.push_back(std::move(undo));
  return true;
}

void PutBack(int file, const Undo& undo) {
  if (!undo.bytes.empty()) (void)!pwrite(file, undo.bytes.data(), undo.bytes.size(), undo.offset);
  (void)!ftruncate(file, undo.sizeBefore);
}

// The second half of a write undone, as a cut in the middle of it leaves a page.
void Tear(int file, const Undo& write) {
  const std::int64_t half = write.written / 2;
  if (std::ssize(write.bytes) > half) {
    (void)!pwrite(file, write.bytes.data() + half, write.bytes.size() - half, write.offset + half);
  }
  (void)!ftruncate(file, std::max(write.sizeBefore, write.offset + half));
}

// The file as the disk holds it after the cut: as of its last sync, or with a random part of what followed.
void Cut(const std::string& path, const Unsynced& unsynced) {
  if (unsynced.undos.empty()) return;
  const int file = open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (file < 0) return;
  struct stat status{};
  if (fstat(file, &status) == 0 && status.st_dev == unsynced.device && status.st_ino == unsynced.inode) {
    const std::size_t count = unsynced.undos.size();
    const bool isTorn = std::bernoulli_distribution(0.5)(chance);
    const std::size_t kept = isTorn ? std::uniform_int_distribution<std::size_t>(1, count)(chance) : 0;
    for (std::size_t undo = count; undo > kept; --undo) PutBack(file, unsynced.undos[undo - 1]);
    if (kept > 0 && unsynced.undos[kept - 1].written > 1) Tear(file, unsynced.undos[kept - 1]);
  }
  close(file);
}

using RenameCall = int (*)(const char*, const char*);
using SyncCall = int (*)(int);
RenameCall RealRename() {
  static const auto real = reinterpret_cast<RenameCall>(dlsym(RTLD_NEXT, "rename"));
  return real;
}
SyncCall RealFsync() {
  static const auto real = reinterpret_cast<SyncCall>(dlsym(RTLD_NEXT, "fsync"));
  return real;
}

// Names as the disk holds them after the cut: those renamed since a sync of their folders may go back, the later
// first, with what a name held before it was taken.
void Unrename() {
  const std::size_t kept = std::uniform_int_distribution<std::size_t>(0, renames.size())(chance);
  for (std::size_t at = renames.size(); at > kept; --at) {
    const Renamed& renamed = renames[at - 1];
    RealRename()(renamed.to.c_str(), renamed.from.c_str());
    if (renamed.replaced) {
      const int file = open(renamed.to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
      if (file >= 0) (void)!write(file, renamed.replaced->data(), renamed.replaced->size());
      close(file);
    }
  }
}

[[noreturn]] void CutPower() {
  Unrename();
  for (const auto& [path, unsynced] : files) Cut(path, unsynced);
  _exit(kPowerCutExit);
}

// One more step counted: at the chosen one, the power goes or the process is killed instead.
void Step() {
  if (counted && *counted != std::this_thread::get_id()) return;
  if (++syncs != cutAt) return;
  if (isKill) _exit(kKilledExit);
  CutPower();
}

// A folder synced holds every rename into or out of it, and so every one made before those.
void SyncedFolder(int folder) {
  std::error_code error;
  const std::filesystem::path path = std::filesystem::read_symlink(Format("/proc/self/fd/{0}", folder), error);
  if (error) return;
  for (std::size_t at = renames.size(); at > 0; --at) {
    const Renamed& renamed = renames[at - 1];
    if (renamed.from.parent_path() != path && renamed.to.parent_path() != path) continue;
    renames.erase(renames.begin(), renames.begin() + static_cast<std::ptrdiff_t>(at));
    return;
  }
}

// A name in its folder as the folder itself is named, whatever way there.
std::filesystem::path Named(const char* name) {
  const std::filesystem::path path = std::filesystem::absolute(name);
  std::error_code error;
  const std::filesystem::path folder = std::filesystem::weakly_canonical(path.parent_path(), error);
  return error ? path : folder / path.filename();
}

int Write(sqlite3_file* file, const void* bytes, int amount, sqlite3_int64 offset) {
  const std::scoped_lock lock(mutex);
  if (!Remember(file, offset, amount, amount)) return SQLITE_IOERR_WRITE;
  return RealOf(file)->pMethods->xWrite(RealOf(file), bytes, amount, offset);
}
int Truncate(sqlite3_file* file, sqlite3_int64 size) {
  const std::scoped_lock lock(mutex);
  // All that it cuts off, however much: the size before it bounds what is kept.
  if (!Remember(file, size, std::numeric_limits<std::int64_t>::max() - size, 0)) return SQLITE_IOERR_TRUNCATE;
  return RealOf(file)->pMethods->xTruncate(RealOf(file), size);
}
int Sync(sqlite3_file* file, int flags) {
  const std::scoped_lock lock(mutex);
  Step();
  isInSqlite = true;
  const int code = RealOf(file)->pMethods->xSync(RealOf(file), flags);
  isInSqlite = false;
  if (code == SQLITE_OK && CutOf(file)->unsynced) CutOf(file)->unsynced->undos.clear();
  return code;
}
int FileControl(sqlite3_file* file, int op, void* argument) {
  // A hint of the size to come may grow the file past SQLite's writes.
  if (op == SQLITE_FCNTL_SIZE_HINT) {
    const std::scoped_lock lock(mutex);
    if (!Remember(file, 0, 0, 0)) return SQLITE_IOERR_FSTAT;
  }
  return RealOf(file)->pMethods->xFileControl(RealOf(file), op, argument);
}
const sqlite3_io_methods kMethods = [] {
  sqlite3_io_methods methods = PassingMethods();
  methods.xWrite = Write;
  methods.xTruncate = Truncate;
  methods.xSync = Sync;
  methods.xFileControl = FileControl;
  return methods;
}();

// The entry of a file just opened: what was kept of the same file stays, and that of another under its name goes.
Unsynced* Track(const char* name, int flags) {
  struct stat status{};
  if (!name || (flags & SQLITE_OPEN_DELETEONCLOSE) || stat(name, &status) != 0) return nullptr;
  const std::scoped_lock lock(mutex);
  Unsynced& unsynced = files[name];
  if (unsynced.device != status.st_dev || unsynced.inode != status.st_ino) {
    unsynced = {.device = status.st_dev, .inode = status.st_ino};
  }
  return &unsynced;
}

int Open(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
  CutFile* cut = CutOf(file);
  const int code = OpenReal<CutFile>(file, name, flags, outFlags);
  if (!cut->real->pMethods) return code;
  cut->unsynced = code == SQLITE_OK ? Track(name, flags) : nullptr;
  cut->base.pMethods = &kMethods;
  return code;
}

void Watch(int at, std::uint32_t seed, bool isKilled, Counted whose) {
  static const bool isInstalled = [] {
    static sqlite3_vfs vfs = VfsOver("power-cut", sizeof(CutFile), Open);
    return sqlite3_vfs_register(&vfs, 1) == SQLITE_OK && RealRename() && RealFsync();
  }();
  if (!isInstalled) throw std::runtime_error("the power's stand-in cannot be put in place");
  const std::scoped_lock lock(mutex);
  isWatching = true;
  isKill = isKilled;
  counted.reset();
  if (whose == Counted::ThisThread) counted = std::this_thread::get_id();
  renames.clear();
  syncs = 0;
  cutAt = at;
  chance.seed(seed);
}
}  // namespace

void CutPowerAtSync(int at, std::uint32_t seed, Counted whose) { Watch(at, seed, false, whose); }

void KillAtSync(int at, Counted whose) { Watch(at, 0, true, whose); }

int SyncsSoFar() {
  const std::scoped_lock lock(mutex);
  return syncs;
}

}  // namespace kest::test

// The system's renames and syncs, which the store makes past SQLite, go through the stand-in once it is in place.
extern "C" int rename(const char* from, const char* to) noexcept {
  using namespace kest::test;
  if (!isWatching) return RealRename()(from, to);
  const std::scoped_lock lock(mutex);
  Step();
  Renamed renamed{.from = Named(from), .to = Named(to)};
  renamed.replaced = kest::TryReadFile(renamed.to);
  const int code = RealRename()(from, to);
  if (code == 0) renames.push_back(std::move(renamed));
  return code;
}

extern "C" int fsync(int file) {
  using namespace kest::test;
  if (!isWatching || isInSqlite) return RealFsync()(file);
  const std::scoped_lock lock(mutex);
  Step();
  const int code = RealFsync()(file);
  struct stat status{};
  if (code == 0 && fstat(file, &status) == 0 && S_ISDIR(status.st_mode)) SyncedFolder(file);
  return code;
}
