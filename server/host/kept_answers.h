#pragma once

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "server/host/given_answers.h"

namespace kest::server {

// An answer that changed an account is kept while the answers given the account after it come to less than this,
// counting their bodies, in its database and here alike.
inline constexpr std::size_t kKeptAnswerBytes = 1 << 20;

// Whether the id that a client gives a request is one: a short token of printable ASCII, which a row keeps and reads
// back as it came.
bool IsRequestId(std::string_view requestId);

// The answers that changed an account, found by the id that the client gave the request, whatever the session that
// repeats it, for as long as they are kept. The account's database keeps them with the changes that they tell of.
class KeptAnswers {
 public:
  // Known from now on, as its change is committed or its database opened.
  void Remember(std::string_view accountKey, const JournalledAnswer& answer);

  // Null when none is kept.
  const GivenAnswer* Find(std::string_view accountKey, std::string_view request, std::string_view requestId) const;
  // The same for a session that the server no longer knows, as after a restart, named by SessionName.
  const GivenAnswer* FindBySession(std::string_view sessionName, std::string_view request,
                                   std::string_view requestId) const;

  // Names a session in the databases without giving it away.
  static std::string SessionName(std::string_view sessionId);

 private:
  struct Entry {
    // The account's key.
    std::string owner;
    std::string session;
    Ref<GivenAnswer> answer;
  };
  using ById = std::multimap<std::string, Entry, std::less<>>;
  struct Owned {
    std::deque<ById::iterator> oldestFirst;
    // Of the answers' bodies.
    std::size_t bytes = 0;
  };

  void Add(const std::string& owner, const std::string& session, const Ref<GivenAnswer>& answer);
  const GivenAnswer* Lookup(std::string_view request, std::string_view requestId,
                            const std::function<bool(const Entry&)>& matches) const;

  ById byId_;
  std::map<std::string, Owned, std::less<>> owners_;
};

}  // namespace kest::server
