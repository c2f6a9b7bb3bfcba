#pragma once

#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "server/host/given_answers.h"

namespace kest::server {

// The answers that changed an account, found by the id that the client gave the request, whatever the session that
// repeats it, for as long as they are kept: a file to each account in the folder, for a week, each answer while those
// given after it come to less than a megabyte. They are known from the moment that the journal holds them, so a repeat
// is answered even while the disk is too full to take them into their file.
class KeptAnswers {
 public:
  // Reads what the folder keeps, once those past their week are gone.
  explicit KeptAnswers(std::filesystem::path folder);

  // Known from now on, though they may last only as long as the journal that holds them.
  void Remember(std::string_view accountKey, const JournalledAnswer& answer);
  // Makes them lasting, or throws IoError; they are known either way.
  void Keep(std::string_view accountKey, const std::vector<JournalledAnswer>& answers);

  // Null when none is kept.
  const GivenAnswer* Find(std::string_view accountKey, std::string_view request, std::string_view requestId) const;
  // The same for a session that the server no longer knows, as after a restart, named by SessionName.
  const GivenAnswer* FindBySession(std::string_view sessionName, std::string_view request,
                                   std::string_view requestId) const;

  // Names a session in the journal and the files without giving it away.
  static std::string SessionName(std::string_view sessionId);

 private:
  struct Entry {
    // The name of the file that it is kept in.
    std::string owner;
    std::string session;
    Ref<GivenAnswer> answer;
  };
  using ById = std::multimap<std::string, Entry, std::less<>>;
  struct Owned {
    std::deque<ById::iterator> oldestFirst;
    // Of the answers' bodies, those remembered, and those in the newer file.
    std::size_t bytes = 0;
    std::size_t fileBytes = 0;
  };

  void Add(const std::string& owner, const std::string& session, const Ref<GivenAnswer>& answer);
  const GivenAnswer* Lookup(std::string_view request, std::string_view requestId,
                            const std::function<bool(const Entry&)>& matches) const;

  std::filesystem::path folder_;
  ById byId_;
  std::map<std::string, Owned, std::less<>> owners_;
};

}  // namespace kest::server
