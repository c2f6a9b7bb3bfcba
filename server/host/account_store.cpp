#include "server/host/account_store.h"

#include "engine/base/log.h"
#include "engine/io/crypto.h"
#include "engine/io/files.h"
#include "engine/json/value.h"
#include "engine/records/field_table.h"
#include "engine/text/format.h"

namespace kest::server {
namespace {

constexpr const char* kExtension = ".json";

SavedAccount Read(const std::filesystem::path& file) {
  try {
    const json::Value parts = json::Parse(ReadFile(file));
    SavedAccount saved;
    for (const auto& [name, record] : parts.Members()) saved[name] = record.ToJson();
    if (AccountStore::Open(saved)->user_info->lv > 0) return saved;
    throw IoError("it has no level");
  } catch (const std::exception& error) {
    LogError(Format("[Server] the account {0} is damaged: {1}", file.string(), error.what()));
    return {};
  }
}

std::string ToJson(const SavedAccount& saved) {
  std::string json;
  for (const auto& [name, record] : saved) json += Format("{0}\n\"{1}\":", json.empty() ? "{" : ",", name) + record;
  return json + "\n}\n";
}

}  // namespace

// In hexadecimal, since the key is the file's name.
std::string AccountStore::KeyOf(std::string_view platformId, int serverIdx) {
  return Format("{0}-{1}", serverIdx, ToHex(platformId));
}

AccountStore::AccountStore(std::filesystem::path folder) : folder_(std::move(folder)) {
  for (const auto& file : ListFiles(folder_)) {
    if (file.extension() == kExtension) accounts_[file.stem()] = Read(file);
  }
}

const SavedAccount* AccountStore::Find(const std::string& key) const {
  const auto found = accounts_.find(key);
  if (found == accounts_.end()) return nullptr;
  Require(!found->second.empty(), KTResult::BadAccountData);
  return &found->second;
}

void AccountStore::Put(const std::string& key, SavedAccount account) {
  if (const SavedAccount* old = Find(key); old && *old == account) return;
  WriteFile(folder_ / (key + kExtension), ToJson(account));
  accounts_[key] = std::move(account);
}

List<Ref<UserProto>> AccountStore::Users() const {
  List<Ref<UserProto>> users;
  for (const auto& [key, saved] : accounts_) {
    if (!saved.empty()) users.push_back(Open(saved)->user_info);
  }
  return users;
}

Ref<Account> AccountStore::Open(const SavedAccount& saved) {
  return records::Decode<Account>(saved.at(std::string(Account::kInfo.name)));
}

}  // namespace kest::server
