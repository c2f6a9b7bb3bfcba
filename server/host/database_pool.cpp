#include "server/host/database_pool.h"

#include <sys/resource.h>

#include <algorithm>
#include <limits>
#include <utility>

#include "engine/io/files.h"
#include "engine/text/format.h"

namespace kest::server {
namespace {

// Each database that is open holds three files, itself, its log and its index, and a fourth once the store's own thread
// has read it beside: SQLite keeps that one open until the last connection to the file closes.
constexpr std::size_t kFilesOfADatabase = 4;
// What the server holds open besides, at most: a socket for each connection of the HTTP port and a file that it may be
// sending, the push port's connections, and the rest: the listening sockets, the standard streams, the log, the
// folder's lock, the order book and its backup's copy, a lookup of a connection's user, SQLite's scratch files.
constexpr std::size_t kConnectionFiles = 2 * 64;
constexpr std::size_t kPushFiles = 33;
constexpr std::size_t kOtherFiles = 32;
constexpr std::size_t kFilesBeside = kConnectionFiles + kPushFiles + kOtherFiles;
// Of the databases, what a backup holds open: the account through a connection of its own, and its draft.
constexpr std::size_t kBackupDatabases = 2;
// The fewest that serve: the backup's, and two accounts, one of them being changed while the other is closed.
constexpr std::size_t kFewestOpen = kBackupDatabases + 2;
// Each open database keeps a cache of its pages, so memory bounds them too.
constexpr std::size_t kMostOpen = 4096;
// An opening holds at most a new account's draft, the account itself and its first backup's copy.
constexpr std::size_t kDatabasesOfAnOpening = 3;
// One for each connection, which is as many as may ask at once; an eighth of the room otherwise.
constexpr std::size_t kMostOpenings = 64;
constexpr std::size_t kRoomForEachOpening = 8;

// The soft limit, which holds now, and the hard one, to which it may be raised.
std::pair<std::size_t, std::size_t> LimitsOfOpenFiles() {
  rlimit files{};
  constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();
  if (getrlimit(RLIMIT_NOFILE, &files) != 0) return {kNone, kNone};
  const auto figure = [](rlim_t limit) { return limit == RLIM_INFINITY ? kNone : static_cast<std::size_t>(limit); };
  return {figure(files.rlim_cur), figure(files.rlim_max)};
}

// The fewest files that serve, the backup's databases, two accounts' and one opening's among them.
constexpr std::size_t kFewestFiles = kFilesBeside + kFilesOfADatabase * (kFewestOpen + kDatabasesOfAnOpening);

}  // namespace

DatabasePool::Share DatabasePool::ShareOf(std::size_t files, std::size_t hardLimit) {
  if (hardLimit < kFewestFiles) {
    throw IoError(
        Format("the limit of open files, {0}, is too low to serve: it takes at least {1}", hardLimit, kFewestFiles));
  }
  const std::size_t room = files > kFilesBeside ? (files - kFilesBeside) / kFilesOfADatabase : 0;
  const std::size_t openings = std::clamp<std::size_t>(room / kRoomForEachOpening, 1, kMostOpenings);
  const std::size_t left = room > kDatabasesOfAnOpening * openings ? room - kDatabasesOfAnOpening * openings : 0;
  // Below the fewest, as where the soft limit was lowered beneath what the hard one allows, an opening that finds no
  // file is refused as the machine's trouble.
  return {.openings = openings, .bound = std::clamp(left, kFewestOpen, kMostOpen)};
}

DatabasePool::DatabasePool() : DatabasePool(LimitsOfOpenFiles().first, LimitsOfOpenFiles().second) {}

DatabasePool::DatabasePool(std::size_t files, std::size_t hardLimit) : DatabasePool(ShareOf(files, hardLimit)) {}

DatabasePool::DatabasePool(Share share) : openings_(share.openings), bound_(share.bound) {}

std::size_t DatabasePool::KeptOpen() const { return bound_ - kBackupDatabases; }

void DatabasePool::Use(const std::string& key, const Close& close) {
  if (const auto place = places_.find(key); place != places_.end()) {
    open_.splice(open_.begin(), open_, place->second);
  } else {
    places_.emplace(key, open_.insert(open_.begin(), key));
  }
  for (auto last = open_.end(); open_.size() > KeptOpen() && last != open_.begin();) {
    --last;
    // The one used is about to be, and close keeps those written meanwhile.
    if (*last == key || !close(*last)) continue;
    places_.erase(*last);
    last = open_.erase(last);
  }
}

DatabasePool::Opening::Opening(DatabasePool& pool) : pool_(pool) {
  std::unique_lock lock(pool_.openingMutex_);
  pool_.openingEnded_.wait(lock, [&] { return pool_.opening_ < pool_.openings_; });
  ++pool_.opening_;
}

DatabasePool::Opening::~Opening() {
  {
    const std::lock_guard lock(pool_.openingMutex_);
    --pool_.opening_;
  }
  pool_.openingEnded_.notify_one();
}

}  // namespace kest::server
