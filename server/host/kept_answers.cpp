/*
 * Keeps answers in one multimap by request id and, for each account, a queue of iterators into it
 * from oldest to newest. Remember adds to both and then drops that account's oldest entries once
 * newer bodies outweigh them. Both finds share Lookup, which narrows by id, then by request, then
 * by account or session.
 */
#include "server/host/kept_answers.h"

#include <algorithm>

#include "server/host/account_store.h"

namespace kest::server {
namespace {

constexpr std::size_t kLongestRequestId = 64;

}  // namespace

bool IsRequestId(std::string_view requestId) {
  // Space fails as well as control characters, and bytes above 127 fail whether char is signed or
  // not.
  return !requestId.empty() && requestId.size() <= kLongestRequestId &&
         std::ranges::all_of(requestId, [](char c) { return c > ' ' && c <= '~'; });
}

std::string KeptAnswers::SessionName(std::string_view sessionId) { return NameOf(sessionId, "answers"); }

void KeptAnswers::Remember(std::string_view accountKey, const JournalledAnswer& answer) {
  if (!answer.answer) return;
  Add(std::string(accountKey), answer.session, answer.answer);
}

const GivenAnswer* KeptAnswers::Find(std::string_view accountKey, std::string_view request,
                                     std::string_view requestId) const {
  return Lookup(request, requestId, [&](const Entry& entry) { return entry.owner == accountKey; });
}

const GivenAnswer* KeptAnswers::FindBySession(std::string_view sessionName, std::string_view request,
                                              std::string_view requestId) const {
  return Lookup(request, requestId, [&](const Entry& entry) { return entry.session == sessionName; });
}

void KeptAnswers::Add(const std::string& owner, const std::string& session, const Ref<GivenAnswer>& answer) {
  // An account checked at a start and read whole at her login tells of its answers twice.
  const auto isKept = [&](const Entry& entry) {
    return entry.owner == owner && entry.session == session && entry.answer->body == answer->body;
  };
  if (Lookup(answer->request, answer->id, isKept)) return;
  Owned& owned = owners_[owner];
  // Multimap iterators outlive other inserts and erases, so the queue can hold them.
  owned.oldestFirst.push_back(byId_.emplace(answer->id, Entry{owner, session, answer}));
  owned.bytes += answer->body.size();
  // The newest answer stays however large, since nothing follows it. Bodies of 600, 500 and 600
  // KiB: the third leaves 1100 after the first, which goes, then 600 after the second, which
  // stays.
  while (owned.bytes - owned.oldestFirst.front()->second.answer->body.size() >= kKeptAnswerBytes) {
    owned.bytes -= owned.oldestFirst.front()->second.answer->body.size();
    byId_.erase(owned.oldestFirst.front());
    owned.oldestFirst.pop_front();
  }
}

const GivenAnswer* KeptAnswers::Lookup(std::string_view request, std::string_view requestId,
                                       const std::function<bool(const Entry&)>& matches) const {
  const auto [first, last] = byId_.equal_range(requestId);
  for (auto each = first; each != last; ++each) {
    // The pointer borrows from the entry, which a later Add for the same owner may drop.
    if (each->second.answer->request == request && matches(each->second)) return each->second.answer.Get();
  }
  return nullptr;
}

}  // namespace kest::server
