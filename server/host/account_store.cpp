#include "server/host/account_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <optional>
#include <regex>

#include "engine/base/log.h"
#include "engine/io/crypto.h"
#include "engine/io/files.h"
#include "engine/json/value.h"
#include "engine/records/field_table.h"
#include "engine/text/format.h"
#include "server/host/given_answers.h"

namespace kest::server {
namespace {

constexpr const char* kExtension = ".json";
constexpr const char* kGoodCopy = ".json.bak";
// Lists the records that the file holds, so that one gone missing is found out rather than read as its defaults.
constexpr std::string_view kContents = "#records";
constexpr std::size_t kNameBytes = 20;

std::filesystem::path WithSuffix(std::filesystem::path file, const char* suffix) { return file += suffix; }

std::optional<SavedAccount> Read(const std::filesystem::path& file) {
  if (!FileExists(file)) return std::nullopt;
  try {
    const json::Value parts = json::Parse(ReadFile(file));
    SavedAccount::Texts texts;
    for (const auto& [name, record] : parts.Members()) {
      // The answers given once lived in the account; they have a store of their own now.
      if (name != kContents && name != GivenAnswers::kInfo.name) texts[name] = record.ToJson();
    }
    for (const json::Value& name : parts[kContents].Items()) {
      if (!texts.contains(name.AsString())) throw IoError(Format("it lacks its {0}", name.AsString()));
    }
    SavedAccount saved(std::move(texts));
    if (AccountStore::Open(saved)->user_info->lv > 0) return saved;
    throw IoError("it has no level");
  } catch (const std::exception& error) {
    LogError(Format("[Server] the account {0} is damaged: {1}", file.string(), error.what()));
    return std::nullopt;
  }
}

std::string ToJson(const SavedAccount::Texts& texts) {
  std::string json = "{";
  json::Array names;
  for (const auto& [name, record] : texts) {
    json += Format("\n\"{0}\":", name) + record + ",";
    names.emplace_back(name);
  }
  return json + Format("\n\"{0}\":", kContents) + json::Value(std::move(names)).ToJson() + "\n}\n";
}

std::string FromHex(std::string_view hex) {
  std::string bytes;
  for (std::size_t at = 0; at + 1 < hex.size(); at += 2) {
    bytes += static_cast<char>(std::stoi(std::string(hex.substr(at, 2)), nullptr, 16));
  }
  return bytes;
}

// Files were once named by the platform id in hexadecimal; they take their new names once.
void Rename(const std::filesystem::path& folder) {
  static const std::regex kOldName(R"((\d+)-((?:[0-9a-f]{2})+)(\.json(?:\.bak)?))");
  for (const auto& file : ListFiles(folder)) {
    std::smatch parts;
    const std::string name = file.filename().string();
    if (!std::regex_match(name, parts, kOldName)) continue;
    const std::string key = AccountStore::KeyOf(FromHex(parts[2].str()), std::stoi(parts[1].str()));
    std::error_code error;
    std::filesystem::rename(file, folder / (key + parts[3].str()), error);
    if (error) LogWarning(Format("[Server] cannot rename the account {0}: {1}", name, error.message()));
  }
}

void Fail(const std::filesystem::path& file, int error) {
  throw IoError(Format("cannot write {0}: {1}", file.string(), std::strerror(error)));
}

}  // namespace

void WritePrivately(const std::filesystem::path& file, std::string_view bytes) {
  static std::atomic<unsigned> writeCount;
  const auto draft = file.parent_path() / Format(".{0}-{1}.tmp", getpid(), ++writeCount);
  const int descriptor = open(draft.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (descriptor < 0) Fail(file, errno);
  for (std::string_view left = bytes; !left.empty();) {
    const ssize_t written = write(descriptor, left.data(), left.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      const int error = errno;
      close(descriptor);
      unlink(draft.c_str());
      Fail(file, written < 0 ? error : ENOSPC);
    }
    left.remove_prefix(static_cast<std::size_t>(written));
  }
  if (fsync(descriptor) != 0 || close(descriptor) != 0 || rename(draft.c_str(), file.c_str()) != 0) {
    const int error = errno;
    unlink(draft.c_str());
    Fail(file, error);
  }
  // The new name must reach the disk too.
  if (const int folder = open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); folder >= 0) {
    fsync(folder);
    close(folder);
  }
}

const std::filesystem::path& MakePrivateFolder(const std::filesystem::path& folder) {
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
  chmod(folder.c_str(), 0700);
  return folder;
}

std::string NameOf(std::string_view secret, std::string_view purpose) {
  return ToHex(Pbkdf2Sha1(secret, purpose, 1, kNameBytes));
}

std::string AccountStore::KeyOf(std::string_view platformId, int serverIdx) {
  return Format("{0}_{1}", serverIdx, NameOf(platformId, "account"));
}

AccountStore::AccountStore(std::filesystem::path folder) : folder_(std::move(folder)) {
  MakePrivateFolder(folder_);
  Rename(folder_);
  for (const auto& file : ListFiles(folder_)) {
    // Saves from before were readable by everyone.
    chmod(file.c_str(), 0600);
    const std::string name = file.filename().string();
    if (name.ends_with(kExtension)) {
      Load(file);
    } else if (name.ends_with(kGoodCopy) && !FileExists(folder_ / name.substr(0, name.size() - 4))) {
      Load(folder_ / name.substr(0, name.size() - 4));
    }
  }
}

void AccountStore::Load(const std::filesystem::path& file) {
  const std::string key = file.stem().string();
  const std::filesystem::path goodCopy = WithSuffix(file, ".bak");
  if (std::optional<SavedAccount> saved = Read(file)) {
    try {
      WritePrivately(goodCopy, ReadFile(file));
    } catch (const IoError& error) {
      LogWarning(Format("[Server] cannot keep a copy of the account {0}: {1}", key, error.what()));
    }
    accounts_[key] = *std::move(saved);
  } else if (std::optional<SavedAccount> good = Read(goodCopy)) {
    LogWarning(Format("[Server] the account {0} is read from its last good copy", key));
    accounts_[key] = *std::move(good);
  } else {
    LogError(Format("[Server] the account {0} cannot be read, nor its last good copy", key));
    accounts_[key] = {};
  }
}

SavedAccount* AccountStore::Find(const std::string& key) {
  return const_cast<SavedAccount*>(std::as_const(*this).Find(key));
}

const SavedAccount* AccountStore::Find(const std::string& key) const {
  const auto found = accounts_.find(key);
  if (found == accounts_.end()) return nullptr;
  Require(!found->second.Json().empty(), KTResult::BadAccountData);
  return &found->second;
}

void AccountStore::Put(const std::string& key, const std::vector<records::AnyRecord>& changes) {
  if (changes.empty()) return;
  SavedAccount* account = Find(key);
  Require(account != nullptr, KTResult::UnknownUser);
  std::vector<std::string> encoded;
  SavedAccount::Texts texts = account->Json();
  for (const records::AnyRecord& change : changes) {
    encoded.push_back(records::Encode(change));
    texts[std::string(change.Info().name)] = encoded.back();
  }
  Write(key, texts);
  for (std::size_t i = 0; i < changes.size(); ++i) {
    account->Keep(changes[i].Info().name, changes[i], std::move(encoded[i]));
  }
}

void AccountStore::Add(const std::string& key, const SavedAccount& account) {
  Write(key, account.Json());
  accounts_[key] = SavedAccount(account.Json());
}

void AccountStore::Write(const std::string& key, const SavedAccount::Texts& texts) const {
  WritePrivately(folder_ / (key + kExtension), ToJson(texts));
}

List<Ref<UserProto>> AccountStore::Users() const {
  List<Ref<UserProto>> users;
  for (const auto& [key, saved] : accounts_) {
    if (!saved.Json().empty()) users.push_back(Open(saved)->user_info);
  }
  return users;
}

Ref<Account> AccountStore::Open(const SavedAccount& saved) {
  const records::AnyRecord account = saved.Kept(Account::kInfo);
  if (!account) throw IoError("it has no Account");
  return account.As<Account>();
}

}  // namespace kest::server
