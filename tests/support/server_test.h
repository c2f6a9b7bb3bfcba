#pragma once

#include <gtest/gtest.h>

#include <map>
#include <optional>

#include "server/handler.h"
#include "server/host/game.h"
#include "support/temp_folder.h"

namespace kest::test {

// Calls the local server's handlers directly, with no sockets and no client. The clock stands at kStart and the dice
// are seeded. Unless a test logs in itself, the first request finds a demo account logged in.
class ServerTest : public ::testing::Test {
 protected:
  // Wednesday 2026-01-07, 12:00 UTC.
  static constexpr std::int64_t kStart = 1'767'787'200;

  template <class Request>
  struct Reply {
    KTResult result;
    // Null after a refusal.
    Ref<typename Request::Response> res;
  };

  ServerTest();
  ~ServerTest() override;

  // Starts the server, or restarts it on the same accounts; or on those of another data folder, when one is given.
  void Start(bool demo, const std::filesystem::path& dataFolder = {});
  // Ends the server, which closes its files, as at the end of its process.
  void Stop() { game_.reset(); }
  // Both start a server if need be.
  Ref<UserLoginRes> LogInDemo();
  Ref<UserLoginRes> LogInNew(JobType job = JobType::JT_SWORDMAN);
  // The account as it is now.
  Ref<UserLoginRes> Relogin();
  void PassSeconds(double seconds);
  // How much the account holds of a kind of reward, or of its item `id`.
  std::int64_t Held(RwdType type, int id = 0);
  // Bought and free gold together.
  std::int64_t Gold();
  std::size_t Mails();
  // Settles a purchase of the first diamond pack under that order id, which must be taken.
  void Settle(const std::string& order);

  template <records::Request T>
  Reply<T> Send(const T& request) {
    const server::Answer answer = Game().Handle(T::kName, records::Encode(request), session);
    return {answer.result, records::Decode<typename T::Response>(answer.body.empty() ? "null" : answer.body)};
  }
  // The response of a request that must succeed.
  template <records::Request T>
  Ref<typename T::Response> Ok(const T& request) {
    const auto [result, res] = Send(request);
    server::Require(result == KTResult::KTR_SUCCESS, result);
    return res;
  }

  // Has Edit and Read, for arranging and inspecting the account.
  server::Game& Game();
  const KeTableSet& Tables() { return Game().Tables(); }

  // Other JSON for some tables, by file name. Set it before the server starts.
  std::map<std::string, std::string> replacedTables;
  std::vector<KTFrame> pushes;
  std::string session;
  TempFolder folder;

 private:
  std::optional<server::Game> game_;
};

}  // namespace kest::test
