#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "server/host/account_rows.h"
#include "server/lost_changes.h"

namespace kest::server {

// What a change writes to one list, by the places of its items as saved: those that changed, those taken out, in
// increasing order, and those added at its end. The pieces of equipment are taken out as `swapped`, each place in turn
// then taken by the last item, given here as it is now, so that nothing after it is moved: its row takes the place's.
struct ListWrite {
  std::string name;
  ListRows* rows = nullptr;
  std::vector<std::pair<int, std::string>> changed;
  std::vector<int> removed;
  std::vector<std::pair<int, std::string>> swapped;
  std::vector<std::string> added;
  bool isNull = false;
};

// Everything that one change writes, planned before anything is, so that memory follows only a commit.
struct Writes {
  std::vector<std::pair<std::string, std::string>> records;
  std::vector<ListWrite> lists;
  // The records in fields whose record's row holds them once written, or no longer does.
  std::vector<std::pair<std::string, bool>> inRow;
};

// The rows that the record's change writes; a new one writes all of them.
void PlanRecord(Writes& writes, Kept& kept, const RecordChange& change, bool isNew);
// Every record of the account, whole.
Writes WholeAccount(Kept& kept, const SavedAccount::Texts& texts);
// The seal follows each row written or removed; in a file just made, nothing is replaced.
void RunWrites(Database& db, const Writes& writes, Seal& seal, bool isNewFile = false);
// The work and the seal that it leaves, in one transaction that stamps the file as one that keeps its seal where it is
// not yet, after which the account's seal in memory is as on the disk.
void SealedTransaction(Database& db, Kept& kept, const std::function<void(Seal& seal)>& work);
// Once the writes are committed, what the account's rows hold in memory is as on the disk.
void FollowAll(Kept& kept, const Writes& writes);

// One change as it is put: its rows, the answer that told of it, with the oldest answers that it makes forgotten, its
// order, and the mark of when it was made.
struct PlannedChange {
  Writes writes;
  const JournalledAnswer* answer = nullptr;
  std::string answerBody;
  std::int64_t forgetUpTo = 0;
  std::size_t forgotten = 0;
  SettledOrder order;
  std::string orderBody;
  std::int64_t now = 0;
  std::string changedMark;
};
PlannedChange PlanChange(Kept& kept, const std::vector<RecordChange>& changes, const JournalMark& mark,
                         const JournalledAnswer* answer, std::int64_t now);
// The change in one transaction, after which the account's count of changes and its mark are as on the disk; what its
// rows hold in memory follows in `Followed`, once nothing can fail.
void Commit(Database& db, Kept& kept, const PlannedChange& change);
void Followed(Kept& kept, const PlannedChange& change);

// The account is written into a draft in one transaction, its log taken into the file, and read back whole, every
// figure as written, before it takes the file's name.
void WriteAccount(const std::filesystem::path& file, const SavedAccount::Texts& texts,
                  const std::vector<JournalledAnswer>& answers, std::int64_t changedAt);

}  // namespace kest::server
