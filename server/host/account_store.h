#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "server/call.h"
#include "server/host/given_answers.h"
#include "server/host/journal_mark.h"

namespace kest::server {

// The accounts of a folder, kept in memory. Only the user reads the folder and its files. An account is a JSON file,
// NAME.json, and a journal beside it, NAME.log, to which each change appends the records that it changed, a line to
// each change, written twice and synced before it counts; of a record already saved, only the fields that changed. The
// answer to the request that made the change goes on the same line, so that a crash keeps both or neither. Beside the
// journal, NAME.marks tells what each of its lines did, so that a journal that lost lines, at its end too, tells which.
// Before the journal outgrows the file, the file is written anew and the journal starts again; a file is only ever
// replaced whole, through a draft that reaches the disk before it takes the file's name, and its last good copy,
// NAME.json.bak, with it. The file and each line end with a digest of what comes before them, and the lines are
// numbered. Each start folds in the journal up to the first line that no copy of can be read back, and counts the
// changes from there on in the account's LostChanges; a file that fails its checks is read from the copy. What failed
// is kept aside as NAME.json.damaged and NAME.log.damaged, or the next free NAME.log.damaged.N. A journal's answers are
// handed to the keeper before the journal goes.
class AccountStore {
 public:
  // Makes the answers lasting, or throws; until it has, their journal stays.
  using AnswerKeeper = std::function<void(const std::string& key, const std::vector<JournalledAnswer>&)>;

  // A player has an account of their own on each game server. The key names the file, and gives nobody the
  // platform's id, which a local server takes on trust.
  static std::string KeyOf(std::string_view platformId, int serverIdx);

  AccountStore(std::filesystem::path folder, AnswerKeeper keepAnswers);

  // Null when there is none. One that could not be read is refused, so that nothing is written over it.
  SavedAccount* Find(const std::string& key);
  const SavedAccount* Find(const std::string& key) const;
  // Saves the account with these records replaced, and the answer with them; `mark` says what made the change, its line
  // is set here. When the file cannot be written, this throws and the account stays as it was.
  void Put(const std::string& key, std::vector<RecordChange> changes, JournalMark mark,
           const JournalledAnswer* answer = nullptr);
  void Add(const std::string& key, const SavedAccount& account);

  List<Ref<UserProto>> Users() const;
  static Ref<Account> Open(const SavedAccount& saved);

 private:
  struct Kept {
    // Empty where neither copy could be read.
    SavedAccount account;
    std::uintmax_t fileBytes = 0;
    std::uintmax_t journalBytes = 0;
    // The number of the journal's last line.
    int lines = 0;
    // Those of the journal that the keeper has not taken yet.
    std::vector<JournalledAnswer> answers;
    // The digest of a damaged journal that the account stopped in, which must be folded in and put aside before
    // anything is written after it.
    std::string foldedJournal;
  };

  bool Load(const std::string& key);
  void Fold(const std::string& key, Kept& kept);
  void Write(const std::string& key, Kept& kept, const SavedAccount::Texts& texts);
  std::filesystem::path FileOf(const std::string& key, const char* suffix) const;
  // The first of NAME.SUFFIX, NAME.SUFFIX.2 and on that is free, so that nothing kept aside is written over.
  std::filesystem::path FreeFileOf(const std::string& key, const char* suffix) const;

  std::filesystem::path folder_;
  AnswerKeeper keepAnswers_;
  std::map<std::string, Kept> accounts_;
  // Every account has been written with digests, so a file without one is damaged.
  bool isSealed_ = false;
};

// For tests: runs before each write that a change depends on, with the bytes that it writes, so that a test can end the
// process there as a crash would, or throw as a full disk would.
extern std::function<void(std::size_t bytes)> beforeDiskWrite;

// Appends the bytes and syncs them, or leaves the file as it was and throws IoError. Only the user may read the file.
void AppendSynced(const std::filesystem::path& file, std::string_view bytes);
// Cuts the file back to its first `size` bytes and syncs it, or throws IoError.
void CutSynced(const std::filesystem::path& file, std::uintmax_t size);
// Writes the file so that a crash leaves the old content or the new, never a part, and only the user may read it.
// Throws IoError.
void WritePrivately(const std::filesystem::path& file, std::string_view bytes);
// Makes the folder if need be, and the user's alone. Gives the folder.
const std::filesystem::path& MakePrivateFolder(const std::filesystem::path& folder);
// A name for a secret that does not give it away.
std::string NameOf(std::string_view secret, std::string_view purpose);

}  // namespace kest::server
