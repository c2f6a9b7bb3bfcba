#include "server/host/account_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <optional>
#include <set>

#include "engine/base/log.h"
#include "engine/io/crypto.h"
#include "engine/io/files.h"
#include "engine/json/value.h"
#include "engine/records/field_table.h"
#include "engine/text/format.h"
#include "engine/text/strings.h"
#include "server/catalog.h"
#include "server/host/account_names.h"
#include "server/host/given_answers.h"

namespace kest::server {
namespace {

constexpr const char* kExtension = ".json";
constexpr const char* kGoodCopy = ".json.bak";
constexpr const char* kJournal = ".log";
// Where what failed its checks is kept, as the copy and the journal before it replace it.
constexpr const char* kKeptAside = ".json.damaged";
constexpr const char* kJournalKeptAside = ".log.damaged";
// A journal may grow to the file's size, and to this on a small account, before the file is written anew.
constexpr std::uintmax_t kLeastJournalBytes = 1 << 20;
// Lists the records that the file holds, so that one gone missing is found out rather than read as its defaults.
constexpr std::string_view kContents = "#records";
constexpr std::size_t kNameBytes = 20;

// The answer that a journal's line holds beside its change.
constexpr std::string_view kAnswer = "#answer";

// What a journal held up to its first line that failed, and that line with all after it, kept aside.
struct Journal {
  std::vector<JournalledAnswer> answers;
  std::string rest;
};

struct Loaded {
  SavedAccount account;
  Journal journal;
};

// A line names a record for the whole of it, or the record and this for the fields of it that changed.
constexpr std::string_view kFields = "#fields";
// A file and each journal line end with a digest of what comes before, so that damage that still parses is found out.
constexpr std::string_view kDigest = "#digest";
constexpr std::string_view kFileSeparator = ",\n";
constexpr std::string_view kFileEnd = "\n}\n";
constexpr std::string_view kLineSeparator = ",";
constexpr std::string_view kLineEnd = "}";

std::string Sealed(std::string_view body, std::string_view separator, std::string_view end) {
  return Format("{0}{1}\"{2}\":\"{3}\"{4}", body, separator, kDigest, ToHex(Md5(body)), end);
}

// Throws where the text's digest does not match it. A text without one, as written before there were digests, is read
// as before.
void CheckDigest(std::string_view text, std::string_view separator, std::string_view end) {
  const std::size_t at = text.rfind(Format("{0}\"{1}\":\"", separator, kDigest));
  if (at == std::string_view::npos) return;
  if (Sealed(text.substr(0, at), separator, end) != text) throw IoError("its digest does not match");
}

// Throws where the JSON is not what a record of that name holds; of the fields of a record, those given.
void CheckDecodes(std::string_view name, const json::Value& record) {
  const records::RecordInfo* info = ServerCatalog().Find(name);
  if (info && !records::Decode(record.ToJson(), *info)) throw IoError(Format("its {0} is empty", name));
}

// Applies the line to the records, or throws and changes nothing.
void ApplyLine(std::string_view line, const SavedAccount::Texts& texts,
               std::map<std::string, json::Value, std::less<>>& parsed, std::vector<JournalledAnswer>& answers) {
  CheckDigest(line, kLineSeparator, kLineEnd);
  const auto recordOf = [&](const std::string& name) -> json::Value& {
    if (const auto found = parsed.find(name); found != parsed.end()) return found->second;
    const auto text = texts.find(name);
    if (text == texts.end()) throw json::ParseError(Format("a change to {0}, which it lacks", name), 0);
    return parsed.emplace(name, json::Parse(text->second)).first->second;
  };
  const json::Value changes = json::Parse(line);
  std::map<std::string, json::Value, std::less<>> changed;
  Ref<JournalledAnswer> answer;
  for (const auto& [name, record] : changes.Members()) {
    if (name == kDigest) continue;
    if (name == kAnswer) {
      answer = records::Decode<JournalledAnswer>(record.ToJson());
      if (!answer || !answer->answer) throw IoError("its answer is empty");
      continue;
    }
    const bool isPart = name.ends_with(kFields);
    const std::string whole = isPart ? name.substr(0, name.size() - kFields.size()) : name;
    CheckDecodes(whole, record);
    if (!isPart) {
      changed[whole] = record;
      continue;
    }
    json::Value next = recordOf(whole);
    for (const auto& [field, value] : record.Members()) next.Set(field, value);
    changed[whole] = std::move(next);
  }
  for (auto& [name, record] : changed) parsed.insert_or_assign(name, std::move(record));
  if (answer) answers.push_back(*answer);
}

// The journal is read up to its first line that fails: one cut short by a crash or a full disk before its change
// counted, or one damaged since. What follows it rests on it, so it is set aside with it. Records that lines change in
// part are kept parsed until the journal's end.
Journal ApplyJournal(const std::filesystem::path& file, SavedAccount::Texts& texts) {
  Journal journal;
  std::map<std::string, json::Value, std::less<>> parsed;
  const std::string text = TryReadFile(file).value_or("");
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    const std::string_view line = std::string_view(text).substr(start, end - start);
    try {
      if (!line.empty()) ApplyLine(line, texts, parsed, journal.answers);
    } catch (const std::exception& error) {
      LogWarning(Format("[Server] {0} is read up to a change that fails: {1}", file.string(), error.what()));
      journal.rest = text.substr(start);
      break;
    }
    start = end + 1;
  }
  for (const auto& [name, record] : parsed) texts[name] = record.ToJson();
  return journal;
}

std::optional<Loaded> Read(const std::filesystem::path& file, const std::filesystem::path& journal) {
  if (!FileExists(file)) return std::nullopt;
  try {
    const std::string text = ReadFile(file);
    CheckDigest(text, kFileSeparator, kFileEnd);
    const json::Value parts = json::Parse(text);
    SavedAccount::Texts texts;
    for (const auto& [name, record] : parts.Members()) {
      // The answers given once lived in the account; they have a store of their own now.
      if (name != kContents && name != kDigest && name != GivenAnswers::kInfo.name) texts[name] = record.ToJson();
    }
    for (const json::Value& name : parts[kContents].Items()) {
      if (!texts.contains(name.AsString())) throw IoError(Format("it lacks its {0}", name.AsString()));
    }
    Journal applied = ApplyJournal(journal, texts);
    SavedAccount saved(std::move(texts));
    if (AccountStore::Open(saved)->user_info->lv > 0) return Loaded{std::move(saved), std::move(applied)};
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
  return Sealed(json + Format("\n\"{0}\":", kContents) + json::Value(std::move(names)).ToJson(), kFileSeparator,
                kFileEnd);
}

// Files were once named by the platform id in hexadecimal; they take their new names once.
void Rename(const std::filesystem::path& folder) {
  for (const auto& file : ListFiles(folder)) {
    const std::string name = file.filename().string();
    const std::optional<std::string> renamed = RenamedFrom(name);
    if (!renamed) continue;
    std::error_code error;
    std::filesystem::rename(file, folder / *renamed, error);
    if (error) LogWarning(Format("[Server] cannot rename the account {0}: {1}", name, error.message()));
  }
}

constexpr std::string_view kDraftEnd = ".tmp";

std::string DraftName(unsigned number) { return Format(".{0}-{1}{2}", getpid(), number, kDraftEnd); }

// Drafts are named ".PID-N.tmp".
bool IsDraft(std::string_view name) {
  if (!name.starts_with('.') || !name.ends_with(kDraftEnd)) return false;
  name = name.substr(1, name.size() - 1 - kDraftEnd.size());
  const std::size_t dash = name.find('-');
  const auto isNumber = [](std::string_view digits) {
    return !digits.empty() && std::ranges::all_of(digits, [](char c) { return c >= '0' && c <= '9'; });
  };
  return dash != std::string_view::npos && isNumber(name.substr(0, dash)) && isNumber(name.substr(dash + 1));
}

void Fail(const std::filesystem::path& file, int error) {
  throw IoError(Format("cannot write {0}: {1}", file.string(), std::strerror(error)));
}

void Crashable() {
  if (beforeDiskWrite) beforeDiskWrite();
}

}  // namespace

std::function<void()> beforeDiskWrite;

void AppendSynced(const std::filesystem::path& file, std::string_view bytes) {
  Crashable();
  const int descriptor = open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (descriptor < 0) Fail(file, errno);
  struct stat before{};
  fstat(descriptor, &before);
  const ssize_t written = write(descriptor, bytes.data(), bytes.size());
  if (written == std::ssize(bytes) && fdatasync(descriptor) == 0) {
    close(descriptor);
    return;
  }
  const int error = written < 0 ? errno : ENOSPC;
  // A part left behind would run into the next line.
  if (ftruncate(descriptor, before.st_size) != 0)
    LogError(Format("[Server] {0} keeps a part of a change", file.string()));
  close(descriptor);
  Fail(file, error);
}

void WritePrivately(const std::filesystem::path& file, std::string_view bytes) {
  Crashable();
  static std::atomic<unsigned> writeCount;
  const auto draft = file.parent_path() / DraftName(++writeCount);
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

AccountStore::AccountStore(std::filesystem::path folder, AnswerKeeper keepAnswers)
    : folder_(std::move(folder)), keepAnswers_(std::move(keepAnswers)) {
  MakePrivateFolder(folder_);
  Rename(folder_);
  std::set<std::string> keys;
  for (const auto& file : ListFiles(folder_)) {
    const std::string name = file.filename().string();
    // A draft is left behind only when the process ended before it took the file's name.
    if (IsDraft(name)) {
      std::error_code ignored;
      std::filesystem::remove(file, ignored);
      continue;
    }
    // Saves from before were readable by everyone.
    chmod(file.c_str(), 0600);
    for (const char* suffix : {kExtension, kGoodCopy}) {
      if (name.ends_with(suffix)) keys.insert(name.substr(0, name.size() - std::strlen(suffix)));
    }
  }
  for (const std::string& key : keys) Load(key);
}

std::filesystem::path AccountStore::FileOf(const std::string& key, const char* suffix) const {
  return folder_ / (key + suffix);
}

// What loads well is written back whole, as the file and as its good copy, and the journal is done with once its
// answers are kept. A damaged file that the copy stood in for, and what of the journal failed, are kept aside for
// someone to mend.
void AccountStore::Load(const std::string& key) {
  Kept& kept = accounts_[key];
  const auto file = FileOf(key, kExtension);
  const auto journal = FileOf(key, kJournal);
  std::optional<Loaded> loaded = Read(file, journal);
  if (!loaded) {
    loaded = Read(FileOf(key, kGoodCopy), journal);
    if (!loaded) return LogError(Format("[Server] the account {0} cannot be read, nor its last good copy", key));
    LogWarning(Format("[Server] the account {0} is read from its last good copy", key));
    std::error_code ignored;
    if (FileExists(file)) std::filesystem::rename(file, FileOf(key, kKeptAside), ignored);
  }
  kept.account = std::move(loaded->account);
  kept.answers = std::move(loaded->journal.answers);
  try {
    if (!loaded->journal.rest.empty()) WritePrivately(FileOf(key, kJournalKeptAside), loaded->journal.rest);
    Fold(key, kept);
  } catch (const std::exception& error) {
    LogWarning(Format("[Server] cannot keep a copy of the account {0}: {1}", key, error.what()));
    std::error_code ignored;
    kept.journalBytes = std::filesystem::file_size(journal, ignored);
  }
}

SavedAccount* AccountStore::Find(const std::string& key) {
  return const_cast<SavedAccount*>(std::as_const(*this).Find(key));
}

const SavedAccount* AccountStore::Find(const std::string& key) const {
  const auto found = accounts_.find(key);
  if (found == accounts_.end()) return nullptr;
  Require(!found->second.account.IsEmpty(), KTResult::BadAccountData);
  return &found->second.account;
}

void AccountStore::Put(const std::string& key, std::vector<RecordChange> changes, const JournalledAnswer* answer) {
  if (changes.empty()) return;
  Require(Find(key) != nullptr, KTResult::UnknownUser);
  Kept& kept = accounts_.at(key);
  std::string line = "{";
  // A record already saved is written as the fields that changed, so what grows elsewhere in it is not written again.
  for (const RecordChange& change : changes) {
    const records::RecordInfo& info = change.record.Info();
    const bool isSaved = static_cast<bool>(kept.account.Kept(info));
    line += Format("{0}\"{1}{2}\":", line.size() > 1 ? "," : "", info.name, isSaved ? kFields : "") +
            (isSaved ? records::EncodeFields(change.record, change.fields) : records::Encode(change.record));
  }
  if (answer) line += Format(",\"{0}\":", kAnswer) + records::Encode(*answer);
  line = Sealed(line, kLineSeparator, kLineEnd) + "\n";

  // The change and its answer always go on one line, so the file takes in the journal before, not the change itself.
  if (kept.journalBytes > 0 && kept.journalBytes + line.size() > std::max(kept.fileBytes, kLeastJournalBytes)) {
    Fold(key, kept);
  }
  AppendSynced(FileOf(key, kJournal), line);
  kept.journalBytes += line.size();
  if (answer) kept.answers.push_back(*answer);
  for (const RecordChange& change : changes) kept.account.Keep(change.record, change.fields);
}

void AccountStore::Add(const std::string& key, const SavedAccount& account) {
  Kept fresh{SavedAccount(account.Json())};
  Write(key, fresh, account.Json());
  accounts_[key] = std::move(fresh);
}

void AccountStore::Fold(const std::string& key, Kept& kept) {
  if (!kept.answers.empty()) keepAnswers_(key, kept.answers);
  kept.answers.clear();
  Write(key, kept, kept.account.Json());
}

// The journal goes once the file and its copy hold its changes; should it stay, replaying it over either changes
// nothing. The copy is written whenever the file is, so that the journal after it always applies to both.
void AccountStore::Write(const std::string& key, Kept& kept, const SavedAccount::Texts& texts) {
  const std::string text = ToJson(texts);
  WritePrivately(FileOf(key, kExtension), text);
  kept.fileBytes = text.size();
  WritePrivately(FileOf(key, kGoodCopy), text);
  RemoveJournal(key, kept);
}

void AccountStore::RemoveJournal(const std::string& key, Kept& kept) {
  Crashable();
  std::error_code ignored;
  std::filesystem::remove(FileOf(key, kJournal), ignored);
  kept.journalBytes = 0;
}

List<Ref<UserProto>> AccountStore::Users() const {
  List<Ref<UserProto>> users;
  for (const auto& [key, kept] : accounts_) {
    if (!kept.account.IsEmpty()) users.push_back(Open(kept.account)->user_info);
  }
  return users;
}

Ref<Account> AccountStore::Open(const SavedAccount& saved) {
  const records::AnyRecord account = saved.Kept(Account::kInfo);
  if (!account) throw IoError("it has no Account");
  return account.As<Account>();
}

}  // namespace kest::server
