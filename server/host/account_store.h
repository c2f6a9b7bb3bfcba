#pragma once

#include <filesystem>
#include <map>
#include <string>

#include "server/call.h"

namespace kest::server {

// The accounts of a folder, a JSON file to each, kept in memory. Only the user reads the folder and its files. A file
// is replaced whole, through a draft that reaches the disk before it takes the file's name, and the copy that last
// loaded well is kept beside it for when the file is found damaged.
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
  void Load(const std::filesystem::path& file);
  void Write(const std::string& key, const SavedAccount::Texts& texts) const;

  std::filesystem::path folder_;
  // Empty where neither copy could be read.
  std::map<std::string, SavedAccount> accounts_;
};

// Writes the file so that a crash leaves the old content or the new, never a part, and only the user may read it.
// Throws IoError.
void WritePrivately(const std::filesystem::path& file, std::string_view bytes);
// Makes the folder if need be, and the user's alone. Gives the folder.
const std::filesystem::path& MakePrivateFolder(const std::filesystem::path& folder);
// A name for a secret that does not give it away.
std::string NameOf(std::string_view secret, std::string_view purpose);

}  // namespace kest::server
