#pragma once

#include <filesystem>

#include "engine/io/files.h"

namespace kest {

// Another process already holds the folder.
class FolderInUse : public IoError {
 public:
  using IoError::IoError;
};

// Keeps every other process off a data folder for as long as this lives, so that two copies of the game never pay
// the same reward or overwrite each other's saves. The system lets go of it when the process ends, however it ends.
class FolderLock {
 public:
  // Creates the folder if need be. Throws FolderInUse when another holds it, IoError when it cannot be made.
  explicit FolderLock(const std::filesystem::path& folder);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  static constexpr const char* kFileName = "running.lock";

 private:
  int descriptor_ = -1;
};

}  // namespace kest
