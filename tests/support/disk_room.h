#pragma once

#include <cstdint>

namespace kest::test {

// A disk with only so much room left, as the databases meet it: once the bytes written come to the room, a write fails
// as on a full disk, and so does an index that needs to grow. It stands between SQLite and the files of every database
// opened once one was made, and lets everything through while no DiskRoom limits it.
class DiskRoom {
 public:
  DiskRoom();
  ~DiskRoom();
  DiskRoom(const DiskRoom&) = delete;

  void Limit(std::int64_t bytes);
  void Lift();
};

// The process may open only so many more files, until this goes.
class FileLimit {
 public:
  explicit FileLimit(int more);
  ~FileLimit();
  FileLimit(const FileLimit&) = delete;

 private:
  std::uint64_t was_;
};

}  // namespace kest::test
