#include "engine/io/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace kest {

FolderLock::FolderLock(const std::filesystem::path& folder) {
  try {
    CreateFolders(folder);
  } catch (const IoError&) {
    // Told below, when the file cannot be opened.
  }
  const std::filesystem::path file = folder / kFileName;
  descriptor_ = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (descriptor_ < 0) throw IoError("cannot open " + file.string() + ": " + std::strerror(errno));
  fchmod(descriptor_, 0600);
  // A lock of the open file, not of the process, so that a second lock here fails as one elsewhere would.
  if (flock(descriptor_, LOCK_EX | LOCK_NB) == 0) return;
  const int reason = errno;
  close(descriptor_);
  if (reason == EWOULDBLOCK) {
    throw FolderInUse("Kest is already running on " + folder.string() + ". Close it before starting another.");
  }
  throw IoError("cannot lock " + file.string() + ": " + std::strerror(reason));
}

FolderLock::~FolderLock() { close(descriptor_); }

}  // namespace kest
