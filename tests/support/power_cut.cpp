#include "support/power_cut.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <limits>
#include <map>
#include <mutex>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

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

// Every write, sync and cut takes it, so that once the power has gone no other thread writes a byte.
std::mutex mutex;
// Never erased, so that an open file's entry stays where it is.
std::map<std::string, Unsynced> files;
int syncs = 0;
int cutAt = 0;
std::mt19937 chance;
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

[[noreturn]] void CutPower() {
  for (const auto& [path, unsynced] : files) Cut(path, unsynced);
  _exit(kPowerCutExit);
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
  if (++syncs == cutAt) CutPower();
  const int code = RealOf(file)->pMethods->xSync(RealOf(file), flags);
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
}  // namespace

void CutPowerAtSync(int at, std::uint32_t seed) {
  static const bool isInstalled = [] {
    static sqlite3_vfs vfs = VfsOver("power-cut", sizeof(CutFile), Open);
    return sqlite3_vfs_register(&vfs, 1) == SQLITE_OK;
  }();
  if (!isInstalled) throw std::runtime_error("the power's stand-in cannot be put in place");
  const std::scoped_lock lock(mutex);
  syncs = 0;
  cutAt = at;
  chance.seed(seed);
}

int SyncsSoFar() {
  const std::scoped_lock lock(mutex);
  return syncs;
}

}  // namespace kest::test
