#pragma once

#include <sqlite3.h>

namespace kest::test {

// A file opened through a stand-in for the disk: SQLite's part first, then the default VFS's own file, which follows
// the stand-in's whole record in the room SQLite gives it, and to which the stand-in passes what it does not watch.
struct FileOver {
  sqlite3_file base;
  sqlite3_file* real;
};

inline sqlite3_file* RealOf(sqlite3_file* file) { return reinterpret_cast<FileOver*>(file)->real; }

// The default VFS as it was before any stand-in.
sqlite3_vfs* RealVfs();

// Methods that pass every call to the real file, for a stand-in to replace those that it watches.
sqlite3_io_methods PassingMethods();

// Opens the real file behind one of the stand-in's, of its record `File`; the stand-in's methods are its to set.
template <class File>
int OpenReal(sqlite3_file* file, const char* name, int flags, int* outFlags) {
  auto* own = reinterpret_cast<File*>(file);
  own->base.pMethods = nullptr;
  own->real = reinterpret_cast<sqlite3_file*>(own + 1);
  return RealVfs()->xOpen(RealVfs(), name, own->real, flags, outFlags);
}

// A VFS that passes all to the default one but the opening, for files of `fileBytes` before the real one's; the
// caller may replace more. It is put in place as the default with sqlite3_vfs_register(&vfs, 1).
sqlite3_vfs VfsOver(const char* name, int fileBytes, int (*open)(sqlite3_vfs*, const char*, sqlite3_file*, int, int*));

}  // namespace kest::test
