#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace kest::server {

// The backups that changes made due, taken on a thread of their own below the requests in priority, so that no request
// waits for a copy nor shares the CPU with one; what is due at the end is taken before it stops. A backup is due after
// a change at least 15 minutes after the account's last.
class BackupWorker {
 public:
  // Takes the account's backup, which must hold at least that many changes, or throws.
  using Take = std::function<void(const std::string& key, std::int64_t changes)>;

  explicit BackupWorker(Take take);
  ~BackupWorker();
  BackupWorker(const BackupWorker&) = delete;

  // The account had a change, its count of changes now that many.
  void Changed(const std::string& key, std::int64_t changes, std::int64_t now);
  // Due now, however recent its last.
  void Due(const std::string& key, std::int64_t changes, std::int64_t now);
  // Taken now, by another thread.
  void Taken(const std::string& key, std::int64_t now);
  // Returns once no backup is due or under way.
  void Await();

 private:
  void Run();

  struct Pending {
    std::int64_t changes = 0;
    std::int64_t at = 0;
  };
  const Take take_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::map<std::string, Pending, std::less<>> due_;
  // When each account was last backed up, or made due, by this start.
  std::map<std::string, std::int64_t, std::less<>> backedUpAt_;
  // The account being backed up.
  std::string backingUp_;
  bool isClosing_ = false;
  std::thread thread_;
};

}  // namespace kest::server
