#include "support/disk_room.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>

#include "support/vfs_over.h"

namespace kest::test {
namespace {

constexpr std::int64_t kUnlimited = -1;
std::atomic<std::int64_t> room{kUnlimited};
// What the system would say of the last write that found no room.
thread_local bool isLastNoRoom = false;

// Takes the bytes from the room, or says that there are not that many.
bool Take(std::int64_t bytes) {
  if (bytes <= 0) return true;
  for (std::int64_t left = room.load(); left != kUnlimited;) {
    if (left < bytes) {
      isLastNoRoom = true;
      errno = ENOSPC;
      return false;
    }
    if (room.compare_exchange_weak(left, left - bytes)) return true;
  }
  return true;
}

struct RoomFile : FileOver {
  // Of a main database, where its index lies.
  std::string shm;
};

int Close(sqlite3_file* file) {
  auto* room = reinterpret_cast<RoomFile*>(file);
  const int code = room->real->pMethods->xClose(room->real);
  room->shm.~basic_string();
  return code;
}
int Write(sqlite3_file* file, const void* bytes, int amount, sqlite3_int64 offset) {
  // Every byte counts, whether it grows the file or not, so that what fails does not hang on how SQLite reuses its log.
  if (!Take(amount)) return SQLITE_FULL;
  return RealOf(file)->pMethods->xWrite(RealOf(file), bytes, amount, offset);
}
// The index beside a database in its log's mode grows a region at a time.
int ShmMap(sqlite3_file* file, int region, int regionSize, int isExtending, void volatile** mapped) {
  auto* room = reinterpret_cast<RoomFile*>(file);
  struct stat status{};
  const std::int64_t size = stat(room->shm.c_str(), &status) == 0 ? status.st_size : 0;
  if (isExtending && !Take(std::int64_t{region + 1} * regionSize - size)) return SQLITE_IOERR_SHMSIZE;
  return room->real->pMethods->xShmMap(room->real, region, regionSize, isExtending, mapped);
}
const sqlite3_io_methods kMethods = [] {
  sqlite3_io_methods methods = PassingMethods();
  methods.xClose = Close;
  methods.xWrite = Write;
  methods.xShmMap = ShmMap;
  return methods;
}();

int Open(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
  const int code = OpenReal<RoomFile>(file, name, flags, outFlags);
  auto* room = reinterpret_cast<RoomFile*>(file);
  if (!room->real->pMethods) return code;
  new (&room->shm) std::string(name && (flags & SQLITE_OPEN_MAIN_DB) ? std::string(name) + "-shm" : std::string());
  room->base.pMethods = &kMethods;
  return code;
}
int GetLastError(sqlite3_vfs*, int size, char* message) {
  if (std::exchange(isLastNoRoom, false) && room != kUnlimited) return ENOSPC;
  return RealVfs()->xGetLastError(RealVfs(), size, message);
}

void Install() {
  static const bool isInstalled = [] {
    static sqlite3_vfs vfs = [] {
      sqlite3_vfs over = VfsOver("disk-room", sizeof(RoomFile), Open);
      over.xGetLastError = GetLastError;
      return over;
    }();
    return sqlite3_vfs_register(&vfs, 1) == SQLITE_OK;
  }();
  if (!isInstalled) throw std::runtime_error("the disk's stand-in cannot be put in place");
}

}  // namespace

DiskRoom::DiskRoom() { Install(); }

DiskRoom::~DiskRoom() { Lift(); }

void DiskRoom::Limit(std::int64_t bytes) {
  isLastNoRoom = false;
  room = bytes;
}

void DiskRoom::Lift() {
  isLastNoRoom = false;
  room = kUnlimited;
}

FileLimit::FileLimit(int more) {
  rlimit limit{};
  getrlimit(RLIMIT_NOFILE, &limit);
  was_ = limit.rlim_cur;
  // A new file takes the lowest number free, so the limit is set where that many numbers below it are free.
  rlim_t cap = 0;
  for (int free = 0; free < more; ++cap) {
    if (fcntl(static_cast<int>(cap), F_GETFD) < 0) ++free;
  }
  limit.rlim_cur = cap;
  setrlimit(RLIMIT_NOFILE, &limit);
}

FileLimit::~FileLimit() {
  rlimit limit{};
  getrlimit(RLIMIT_NOFILE, &limit);
  limit.rlim_cur = was_;
  setrlimit(RLIMIT_NOFILE, &limit);
}

}  // namespace kest::test
