#include "server/host/kept_answers.h"

#include "engine/io/files.h"
#include "engine/records/codec.h"
#include "engine/text/strings.h"
#include "server/host/account_store.h"

namespace kest::server {
namespace {

// An answer is kept while the answers given the account after it come to less than this, counting their bodies: in
// memory, and in the files, which start anew once the last holds this much, the one before staying beside it.
constexpr std::size_t kKeptBytes = 1 << 20;
constexpr auto kAnswersKeptFor = std::chrono::days(7);
constexpr std::string_view kFileEnd = ".log";
constexpr std::string_view kOlderEnd = ".log.old";

std::string OwnerOf(std::string_view accountKey) { return NameOf(accountKey, "account answers"); }

// Sessions end with the client, so their answers need not outlive a few days.
void ForgetOldAnswers(const std::filesystem::path& folder) {
  const auto oldest = std::filesystem::file_time_type::clock::now() - kAnswersKeptFor;
  for (const auto& file : ListFiles(folder)) {
    std::error_code ignored;
    if (std::filesystem::last_write_time(file, ignored) < oldest && !ignored) std::filesystem::remove(file, ignored);
  }
}

}  // namespace

std::string KeptAnswers::SessionName(std::string_view sessionId) { return NameOf(sessionId, "answers"); }

KeptAnswers::KeptAnswers(std::filesystem::path folder) : folder_(std::move(folder)) {
  ForgetOldAnswers(folder_);
  std::vector<std::string> owners;
  for (const auto& file : ListFiles(folder_)) {
    const std::string name = file.filename().string();
    if (name.ends_with(kFileEnd)) owners.push_back(name.substr(0, name.size() - kFileEnd.size()));
  }
  for (const std::string& owner : owners) {
    for (const std::string_view end : {kOlderEnd, kFileEnd}) {
      owners_[owner].fileBytes = 0;
      for (const std::string& line : Split(TryReadFile(folder_ / (owner + std::string(end))).value_or(""), '\n')) {
        try {
          if (const auto journalled = records::Decode<JournalledAnswer>(line); journalled && journalled->answer) {
            Add(owner, journalled->session, journalled->answer);
            owners_[owner].fileBytes += journalled->answer->body.size();
          } else if (const auto given = records::Decode<GivenAnswer>(line)) {
            // Files were once kept by session, and named by it.
            Add(owner, owner, given);
            owners_[owner].fileBytes += given->body.size();
          }
        } catch (const json::ParseError&) {
          // A line cut short by a crash.
        }
      }
    }
  }
}

void KeptAnswers::Remember(std::string_view accountKey, const JournalledAnswer& answer) {
  if (!answer.answer) return;
  const std::string owner = OwnerOf(accountKey);
  // The journal's answers are remembered as the change is made, and again as they are kept.
  if (Lookup(answer.answer->request, answer.answer->id, [&](const Entry& entry) { return entry.owner == owner; }))
    return;
  Add(owner, answer.session, answer.answer);
}

void KeptAnswers::Keep(std::string_view accountKey, const std::vector<JournalledAnswer>& answers) {
  std::string text;
  std::size_t bytes = 0;
  for (const JournalledAnswer& each : answers) {
    Remember(accountKey, each);
    text += records::Encode(each) + "\n";
    if (each.answer) bytes += each.answer->body.size();
  }
  const std::string owner = OwnerOf(accountKey);
  const auto file = folder_ / (owner + std::string(kFileEnd));
  Owned& owned = owners_[owner];
  if (owned.fileBytes >= kKeptBytes) {
    std::error_code error;
    std::filesystem::rename(file, folder_ / (owner + std::string(kOlderEnd)), error);
    if (!error) owned.fileBytes = 0;
  }
  AppendSynced(file, text);
  owned.fileBytes += bytes;
}

const GivenAnswer* KeptAnswers::Find(std::string_view accountKey, std::string_view request,
                                     std::string_view requestId) const {
  const std::string owner = OwnerOf(accountKey);
  return Lookup(request, requestId, [&](const Entry& entry) { return entry.owner == owner; });
}

const GivenAnswer* KeptAnswers::FindBySession(std::string_view sessionName, std::string_view request,
                                              std::string_view requestId) const {
  return Lookup(request, requestId, [&](const Entry& entry) { return entry.session == sessionName; });
}

void KeptAnswers::Add(const std::string& owner, const std::string& session, const Ref<GivenAnswer>& answer) {
  Owned& owned = owners_[owner];
  owned.oldestFirst.push_back(byId_.emplace(answer->id, Entry{owner, session, answer}));
  owned.bytes += answer->body.size();
  while (owned.bytes - owned.oldestFirst.front()->second.answer->body.size() >= kKeptBytes) {
    owned.bytes -= owned.oldestFirst.front()->second.answer->body.size();
    byId_.erase(owned.oldestFirst.front());
    owned.oldestFirst.pop_front();
  }
}

const GivenAnswer* KeptAnswers::Lookup(std::string_view request, std::string_view requestId,
                                       const std::function<bool(const Entry&)>& matches) const {
  const auto [first, last] = byId_.equal_range(requestId);
  for (auto each = first; each != last; ++each) {
    if (each->second.answer->request == request && matches(each->second)) return each->second.answer.Get();
  }
  return nullptr;
}

}  // namespace kest::server
