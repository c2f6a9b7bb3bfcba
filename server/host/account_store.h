#pragma once

#include <filesystem>
#include <map>
#include <string>

#include "server/call.h"

namespace kest::server {

// The accounts of a folder, a JSON file to each.
class AccountStore {
 public:
  // A player has an account of their own on each game server.
  static std::string KeyOf(std::string_view platformId, int serverIdx);

  explicit AccountStore(std::filesystem::path folder);

  // Null when there is none. A damaged one is refused, so that nothing is written over it.
  const SavedAccount* Find(const std::string& key) const;
  // When the file cannot be written, this throws and the account stays as it was.
  void Put(const std::string& key, SavedAccount account);

  List<Ref<UserProto>> Users() const;
  static Ref<Account> Open(const SavedAccount& saved);

 private:
  std::filesystem::path folder_;
  // Empty where the file could not be read.
  std::map<std::string, SavedAccount> accounts_;
};

}  // namespace kest::server
