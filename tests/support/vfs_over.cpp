#include "support/vfs_over.h"

#include "server/host/database.h"

namespace kest::test {
namespace {

sqlite3_vfs* Real() { return RealVfs(); }

// Closes the real file but frees nothing: its memory is the tail of the record that SQLite
// allocated.
int Close(sqlite3_file* file) { return RealOf(file)->pMethods->xClose(RealOf(file)); }
// The result code goes back unchanged, so a short read still reaches SQLite as
// SQLITE_IOERR_SHORT_READ.
int Read(sqlite3_file* file, void* bytes, int amount, sqlite3_int64 offset) {
  return RealOf(file)->pMethods->xRead(RealOf(file), bytes, amount, offset);
}
int Write(sqlite3_file* file, const void* bytes, int amount, sqlite3_int64 offset) {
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
// SQLite uses the shared memory methods for write-ahead logging. They call straight through the
// real file's table, which must therefore have them.
int ShmMap(sqlite3_file* file, int region, int regionSize, int isExtending, void volatile** mapped) {
  return RealOf(file)->pMethods->xShmMap(RealOf(file), region, regionSize, isExtending, mapped);
}
int ShmLock(sqlite3_file* file, int offset, int count, int flags) {
  return RealOf(file)->pMethods->xShmLock(RealOf(file), offset, count, flags);
}
void ShmBarrier(sqlite3_file* file) { RealOf(file)->pMethods->xShmBarrier(RealOf(file)); }
int ShmUnmap(sqlite3_file* file, int isDeleting) { return RealOf(file)->pMethods->xShmUnmap(RealOf(file), isDeleting); }
// Memory from a fetch belongs to the real file, so Unfetch has to give it back to that same file.
int Fetch(sqlite3_file* file, sqlite3_int64 offset, int amount, void** bytes) {
  return RealOf(file)->pMethods->xFetch(RealOf(file), offset, amount, bytes);
}
int Unfetch(sqlite3_file* file, sqlite3_int64 offset, void* bytes) {
  return RealOf(file)->pMethods->xUnfetch(RealOf(file), offset, bytes);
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
// The declarator reads as a function that returns a pointer to a function, the type SQLite demands
// for xDlSym.
void (*DlSym(sqlite3_vfs*, void* library, const char* symbol))() { return Real()->xDlSym(Real(), library, symbol); }
void DlClose(sqlite3_vfs*, void* library) { Real()->xDlClose(Real(), library); }
int Randomness(sqlite3_vfs*, int size, char* out) { return Real()->xRandomness(Real(), size, out); }
int Sleep(sqlite3_vfs*, int microseconds) { return Real()->xSleep(Real(), microseconds); }
int CurrentTime(sqlite3_vfs*, double* now) { return Real()->xCurrentTime(Real(), now); }
int GetLastError(sqlite3_vfs*, int size, char* message) { return Real()->xGetLastError(Real(), size, message); }
int CurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* now) { return Real()->xCurrentTimeInt64(Real(), now); }

}  // namespace

sqlite3_vfs* RealVfs() {
  // Found before any stand-in takes its place as the default.
  static sqlite3_vfs* const real = [] {
    server::HearSqlite();
    // Initialising registers the platform's VFS, which the null name below then finds as the
    // default.
    sqlite3_initialize();
    return sqlite3_vfs_find(nullptr);
  }();
  return real;
}

sqlite3_io_methods PassingMethods() {
  return {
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
}

sqlite3_vfs VfsOver(const char* name, int fileBytes, int (*open)(sqlite3_vfs*, const char*, sqlite3_file*, int, int*)) {
  return {
      .iVersion = 2,
      .szOsFile = fileBytes + RealVfs()->szOsFile,
      .mxPathname = RealVfs()->mxPathname,
      .zName = name,
      .xOpen = open,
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
}

}  // namespace kest::test
