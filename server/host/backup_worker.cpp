#include "server/host/backup_worker.h"

#include <sys/resource.h>
#include <unistd.h>

#include "engine/base/log.h"
#include "engine/text/format.h"

namespace kest::server {
namespace {

// A backup is taken after a change at least this long after the last.
constexpr std::int64_t kBackupEvery = 15 * 60;
// The thread's niceness: a backup yields the CPU to every request, on a loaded machine her first login above all, which
// comes as the start's backups are taken.
constexpr int kBackupNiceness = 19;

// Only this thread's, which Linux lets one lower without rights.
void YieldToRequests() {
  if (setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), kBackupNiceness) != 0) {
    LogWarning("[Server] the backups cannot run below the requests; they run beside them");
  }
}

}  // namespace

BackupWorker::BackupWorker(Take take) : take_(std::move(take)), thread_([this] { Run(); }) {}

BackupWorker::~BackupWorker() {
  {
    const std::lock_guard lock(mutex_);
    isClosing_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void BackupWorker::Changed(const std::string& key, std::int64_t changes, std::int64_t now) {
  {
    const std::lock_guard lock(mutex_);
    const auto last = backedUpAt_.find(key);
    if (last != backedUpAt_.end() && now - last->second < kBackupEvery) return;
    // Due from now, so that the next 15 minutes of changes wait for the copy that this one makes due.
    backedUpAt_[key] = now;
    due_[key] = {.changes = changes, .at = now};
  }
  changed_.notify_all();
}

void BackupWorker::Due(const std::string& key, std::int64_t changes, std::int64_t now) {
  {
    const std::lock_guard lock(mutex_);
    backedUpAt_[key] = now;
    due_[key] = {.changes = changes, .at = now};
  }
  changed_.notify_all();
}

void BackupWorker::Taken(const std::string& key, std::int64_t now) {
  const std::lock_guard lock(mutex_);
  backedUpAt_[key] = now;
}

void BackupWorker::Await() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return due_.empty() && backingUp_.empty(); });
}

// Each backup due is taken of the account as it is then. One that fails waits for her next change.
void BackupWorker::Run() {
  YieldToRequests();
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [&] { return isClosing_ || !due_.empty(); });
    if (due_.empty()) return;
    const auto next = due_.begin();
    const std::string key = backingUp_ = next->first;
    const Pending due = next->second;
    due_.erase(next);
    lock.unlock();
    bool isTaken = false;
    try {
      take_(key, due.changes);
      isTaken = true;
    } catch (const std::exception& error) {
      LogError(Format("[Server] cannot back up the account {0}: {1}", key, error.what()));
    }
    lock.lock();
    if (const auto at = backedUpAt_.find(key); !isTaken && at != backedUpAt_.end() && at->second == due.at) {
      backedUpAt_.erase(at);
    }
    backingUp_.clear();
    changed_.notify_all();
  }
}

}  // namespace kest::server
