#pragma once

#include <filesystem>
#include <map>
#include <string>

#include "server/call.h"

namespace kest::server {

// The accounts of a folder, kept in memory. Only the user reads the folder and its files. An account is a JSON file,
// NAME.json, and a journal beside it, NAME.log, to which each change appends the records that it changed, a line to
// each change, synced before it counts. Once the journal outgrows the file, the file is written anew with the changes
// and the journal starts again; a file is only ever replaced whole, through a draft that reaches the disk before it
// takes the file's name. Each start folds the journal in, and keeps what it loaded well as NAME.json.bak, the last good
// copy, which is read in place of a damaged file.
class AccountStore {
 public:
  // A player has an account of their own on each game server. The key names the file, and gives nobody the
  // platform's id, which a local server takes on trust.
  static std::string KeyOf(std::string_view platformId, int serverIdx);

  explicit AccountStore(std::filesystem::path folder);

  // Null when there is none. One that could not be read is refused, so that nothing is written over it.
  SavedAccount* Find(const std::string& key);
  const SavedAccount* Find(const std::string& key) const;
  // Saves the account with these records replaced. When the file cannot be written, this throws and the account
  // stays as it was.
  void Put(const std::string& key, const std::vector<records::AnyRecord>& changes);
  void Add(const std::string& key, const SavedAccount& account);

  List<Ref<UserProto>> Users() const;
  static Ref<Account> Open(const SavedAccount& saved);

 private:
  struct Kept {
    // Empty where neither copy could be read.
    SavedAccount account;
    std::uintmax_t fileBytes = 0;
    std::uintmax_t journalBytes = 0;
  };

  void Load(const std::string& key);
  void Write(const std::string& key, Kept& kept, const SavedAccount::Texts& texts);
  std::filesystem::path FileOf(const std::string& key, const char* suffix) const;

  std::filesystem::path folder_;
  std::map<std::string, Kept> accounts_;
};

// Appends the bytes and syncs them, or leaves the file as it was and throws IoError. Only the user may read the file.
void AppendSynced(const std::filesystem::path& file, std::string_view bytes);
// Writes the file so that a crash leaves the old content or the new, never a part, and only the user may read it.
// Throws IoError.
void WritePrivately(const std::filesystem::path& file, std::string_view bytes);
// Makes the folder if need be, and the user's alone. Gives the folder.
const std::filesystem::path& MakePrivateFolder(const std::filesystem::path& folder);
// A name for a secret that does not give it away.
std::string NameOf(std::string_view secret, std::string_view purpose);

}  // namespace kest::server
