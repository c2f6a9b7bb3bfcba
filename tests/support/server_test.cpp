/*
 * Runs the game server inside the test process under a fixed clock and seeded dice. A request goes
 * through Game, which logs a demo account in if no server is up yet, and Held, Gold and Mails read
 * the account's state straight from the server. Pushes collect in one list as they come.
 */
#include "support/server_test.h"

#include "engine/async/clock.h"
#include "engine/io/files.h"
#include "engine/text/random.h"
#include "protocol/core/account.h"
#include "protocol/core/login.h"
#include "server/server_rules/holdings.h"
#include "support/source_folder.h"
#include "tables/catalogue/shop_rows.h"
#include "tables/table_sources.h"

namespace kest::test {

ServerTest::ServerTest() {
  Clock::SetUtcSeconds(kStart);
  Random::Seed(1);
}

// The clock is shared by the whole process, so it is handed back for the next test. This runs
// before the members go, so a server still up ends after it.
ServerTest::~ServerTest() { Clock::Reset(); }

void ServerTest::Start(bool demo, const std::filesystem::path& dataFolder) {
  const KeTableReader sources = TableSourceReader(SourceFolder() / "resources");
  // The old server, if any, is destroyed before the new one is made, so the two never have the
  // same accounts open at once.
  game_.emplace(
      [&](const std::string& name) { return replacedTables.contains(name) ? replacedTables.at(name) : sources(name); },
      server::GameOptions{.dataFolder = dataFolder.empty() ? folder.Path() : dataFolder,
                          .demo = demo,
                          .onPush = [this](const std::string&, const KTFrame& push) { pushes.push_back(push); },
                          .seasonContent = ReadFile(SourceFolder() / "resources/server/SeasonContent.json")});
}

Ref<UserLoginRes> ServerTest::LogInDemo() {
  // A server already started keeps the mode it was started with.
  if (!game_) Start(true);
  Ok(LoginReq{.platform_id = "tester"});
  return Relogin();
}

Ref<UserLoginRes> ServerTest::LogInNew(JobType job) {
  if (!game_) Start(false);
  Ok(LoginReq{.platform_id = "tester"});
  Ok(UserRegisterReq{1, "Tester", "Poppy", job});
  return Relogin();
}

Ref<UserLoginRes> ServerTest::Relogin() { return Ok(UserLoginReq{1}); }

// Moves the clock and nothing else: no time is waited out, and the server sees the new time when
// next asked.
void ServerTest::PassSeconds(double seconds) { Clock::SetUtcSeconds(Clock::UtcSeconds() + seconds); }

std::int64_t ServerTest::Held(RwdType type, int id) {
  return Game().Read([&](const server::Call& call) { return server::CountOf(call, type, id); });
}

std::int64_t ServerTest::Gold() {
  return Game().Read([](const server::Call& call) { return call.user.gold + call.user.gold_free; });
}

std::size_t ServerTest::Mails() {
  return Game().Read([](const server::Call& call) { return call.account.mail_list.size(); });
}

void ServerTest::Settle(const std::string& order) {
  const auto row = Tables().ShopDia().Get(0);
  // Product and row number come from the same row, so they agree.
  ASSERT_TRUE(Game().SettlePurchase(session, {.orderId = order, .productId = row->GoogleProductID, .rowId = row->Id}));
}

server::Game& ServerTest::Game() {
  // LogInDemo starts the server before it sends its first request, so the request's own call to
  // Game finds one and does not come back here.
  if (!game_) LogInDemo();
  return *game_;
}

}  // namespace kest::test
