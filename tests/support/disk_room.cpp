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

namespace kest::test {
namespace {

constexpr std::int64_t kUnlimited = -1;
std::atomic<std::int64_t> room{kUnlimited};
// What the system would say of the last write that found no room.
thread_local bool isLastNoRoom = false;

sqlite3_vfs* realVfs = nullptr;

sqlite3_vfs* Real() { return realVfs; }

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

struct RoomFile {
  sqlite3_file base;
  sqlite3_file* real;
  // Of a main database, where its index lies.
  std::string shm;
};

sqlite3_file* RealOf(sqlite3_file* file) { return reinterpret_cast<RoomFile*>(file)->real; }

int Close(sqlite3_file* file) {
  auto* room = reinterpret_cast<RoomFile*>(file);
  const int code = room->real->pMethods->xClose(room->real);
  room->shm.~basic_string();
  return code;
}
int Read(sqlite3_file* file, void* bytes, int amount, sqlite3_int64 offset) {
  return RealOf(file)->pMethods->xRead(RealOf(file), bytes, amount, offset);
}
int Write(sqlite3_file* file, const void* bytes, int amount, sqlite3_int64 offset) {
  // Every byte counts, whether it grows the file or not, so that what fails does not hang on how SQLite reuses its log.
  if (!Take(amount)) return SQLITE_FULL;
  return RealOf(file)->pMethods->xWrite(RealOf(file), bytes, amount, offset);
}
int Truncate(sqlite3_file* file, sqlite3_int64 size) { return RealOf(file)->pMethods->xTruncate(RealOf(file), size); }
int Sync(sqlite3_file* file, int flags) { return RealOf(file)->pMethods->xSync(RealOf(file), flags); }
int FileSize(sqlite3_file* file, sqlite3_int64* size) { return RealOf(file)->pMethods->xFileSize(RealOf(file), size); }
int Lock(sqlite3_file* file, int level) { return RealOf(file)->pMethods->xLock(RealOf(file), level); }
int Unlock(sqlite3_file* file, int level) { return RealOf(file)->pMethods->xUnlock(RealOf(file), level); }
int CheckReservedLock(sqlite3_file* file, int* isReserved) {
  return RealOf(file)->pMethods->xCheckReservedLock(RealOf(file), isReserved);
}
int FileControl(sqlite3_file* file, int op, void* argument) {
  return RealOf(file)->pMethods->xFileControl(RealOf(file), op, argument);
}
int SectorSize(sqlite3_file* file) { return RealOf(file)->pMethods->xSectorSize(RealOf(file)); }
int DeviceCharacteristics(sqlite3_file* file) { return RealOf(file)->pMethods->xDeviceCharacteristics(RealOf(file)); }
// The index beside a database in its log's mode grows a region at a time.
int ShmMap(sqlite3_file* file, int region, int regionSize, int isExtending, void volatile** mapped) {
  auto* room = reinterpret_cast<RoomFile*>(file);
  struct stat status{};
  const std::int64_t size = stat(room->shm.c_str(), &status) == 0 ? status.st_size : 0;
  if (isExtending && !Take(std::int64_t{region + 1} * regionSize - size)) return SQLITE_IOERR_SHMSIZE;
  return room->real->pMethods->xShmMap(room->real, region, regionSize, isExtending, mapped);
}
int ShmLock(sqlite3_file* file, int offset, int count, int flags) {
  return RealOf(file)->pMethods->xShmLock(RealOf(file), offset, count, flags);
}
void ShmBarrier(sqlite3_file* file) { RealOf(file)->pMethods->xShmBarrier(RealOf(file)); }
int ShmUnmap(sqlite3_file* file, int isDeleting) { return RealOf(file)->pMethods->xShmUnmap(RealOf(file), isDeleting); }
int Fetch(sqlite3_file* file, sqlite3_int64 offset, int amount, void** bytes) {
  return RealOf(file)->pMethods->xFetch(RealOf(file), offset, amount, bytes);
}
int Unfetch(sqlite3_file* file, sqlite3_int64 offset, void* bytes) {
  return RealOf(file)->pMethods->xUnfetch(RealOf(file), offset, bytes);
}

const sqlite3_io_methods kMethods = {
    .iVersion = 3,
    .xClose = Close,
    .xRead = Read,
    .xWrite = Write,
    .xTruncate = Truncate,
    .xSync = Sync,
    .xFileSize = FileSize,
    .xLock = Lock,
    .xUnlock = Unlock,
    .xCheckReservedLock = CheckReservedLock,
    .xFileControl = FileControl,
    .xSectorSize = SectorSize,
    .xDeviceCharacteristics = DeviceCharacteristics,
    .xShmMap = ShmMap,
    .xShmLock = ShmLock,
    .xShmBarrier = ShmBarrier,
    .xShmUnmap = ShmUnmap,
    .xFetch = Fetch,
    .xUnfetch = Unfetch,
};

int Open(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
  auto* room = reinterpret_cast<RoomFile*>(file);
  room->base.pMethods = nullptr;
  room->real = reinterpret_cast<sqlite3_file*>(room + 1);
  const int code = Real()->xOpen(Real(), name, room->real, flags, outFlags);
  if (!room->real->pMethods) return code;
  new (&room->shm) std::string(name && (flags & SQLITE_OPEN_MAIN_DB) ? std::string(name) + "-shm" : std::string());
  room->base.pMethods = &kMethods;
  return code;
}
int Delete(sqlite3_vfs*, const char* name, int isSynced) { return Real()->xDelete(Real(), name, isSynced); }
int Access(sqlite3_vfs*, const char* name, int flags, int* result) {
  return Real()->xAccess(Real(), name, flags, result);
}
int FullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
  return Real()->xFullPathname(Real(), name, size, out);
}
void* DlOpen(sqlite3_vfs*, const char* name) { return Real()->xDlOpen(Real(), name); }
void DlError(sqlite3_vfs*, int size, char* message) { Real()->xDlError(Real(), size, message); }
void (*DlSym(sqlite3_vfs*, void* library, const char* symbol))() { return Real()->xDlSym(Real(), library, symbol); }
void DlClose(sqlite3_vfs*, void* library) { Real()->xDlClose(Real(), library); }
int Randomness(sqlite3_vfs*, int size, char* out) { return Real()->xRandomness(Real(), size, out); }
int Sleep(sqlite3_vfs*, int microseconds) { return Real()->xSleep(Real(), microseconds); }
int CurrentTime(sqlite3_vfs*, double* now) { return Real()->xCurrentTime(Real(), now); }
int GetLastError(sqlite3_vfs*, int size, char* message) {
  if (std::exchange(isLastNoRoom, false) && room != kUnlimited) return ENOSPC;
  return Real()->xGetLastError(Real(), size, message);
}
int CurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* now) { return Real()->xCurrentTimeInt64(Real(), now); }

void Install() {
  static const bool isInstalled = [] {
    sqlite3_initialize();
    realVfs = sqlite3_vfs_find(nullptr);
    static sqlite3_vfs vfs{
        .iVersion = 2,
        .szOsFile = static_cast<int>(sizeof(RoomFile)) + realVfs->szOsFile,
        .mxPathname = realVfs->mxPathname,
        .zName = "disk-room",
        .xOpen = Open,
        .xDelete = Delete,
        .xAccess = Access,
        .xFullPathname = FullPathname,
        .xDlOpen = DlOpen,
        .xDlError = DlError,
        .xDlSym = DlSym,
        .xDlClose = DlClose,
        .xRandomness = Randomness,
        .xSleep = Sleep,
        .xCurrentTime = CurrentTime,
        .xGetLastError = GetLastError,
        .xCurrentTimeInt64 = CurrentTimeInt64,
    };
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
