#include <gmock/gmock.h>

#include <algorithm>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "engine/json/value.h"
#include "protocol/battle_guild/arena.h"
#include "protocol/battle_guild/guild.h"
#include "protocol/battle_guild/guild_member.h"
#include "protocol/catalog.h"
#include "protocol/core/enums.h"
#include "protocol/core/home.h"
#include "protocol/core/login.h"
#include "protocol/core/user.h"
#include "protocol/shop_event/mail.h"
#include "server/server_rules/characters.h"
#include "support/expected_errors.h"
#include "support/saved_rows.h"
#include "support/server_test.h"

// A request that its schema marks as a read is answered on a full disk, and what it recorded is put back, to be
// recorded again by the next request: so it may record only what asking again would not, such as the day's new work.
namespace kest::server {
namespace {

// The names of the rows that differ between the two, or that only one of them holds.
std::vector<std::string> Differing(const test::SavedRows& before, const test::SavedRows& after) {
  std::vector<std::string> names;
  for (const auto& [name, body] : test::ChangedRows(before, after)) names.push_back(name);
  for (const auto& [name, body] : before) {
    if (!after.contains(name)) names.push_back(name);
  }
  return names;
}

// Planted as a careless follower would be, for the test that sets it alone: it changes her characters for the answer,
// through the records that her account shares and the Reading's types cannot make const.
std::function<void(const Reading&)> plantedChange;
KEST_AFTER(UserProfileDetailReq) {
  if (plantedChange) plantedChange(call);
}
// The same in reads whose world is brought up to date before their handlers look.
KEST_AFTER(PvpInfoReq) {
  if (plantedChange) plantedChange(call);
}
KEST_AFTER(MailInfoReq) {
  if (plantedChange) plantedChange(call);
}
KEST_AFTER(GuildInfoReq) {
  if (plantedChange) plantedChange(call);
}
KEST_AFTER(HomeInfoReq) {
  if (plantedChange) plantedChange(call);
}

class ReadRequests : public test::ServerTest {
 protected:
  // What a request may name, by its field's key, of the demo account: a neighbour, her guild and a mate in it, a
  // sub-character, an arena record, a ranking.
  json::Object Named();
};

json::Object ReadRequests::Named() {
  const auto login = LogInDemo();
  const std::int64_t neighbour = Ok(PvpInfoReq{})->target_list.front()->user_idx;
  const auto [guild, guildName, own] = Game().Read([](Call& call) {
    return std::tuple(call.account.guild->guild_idx, std::string(call.account.guild->guild_name), call.user.user_idx);
  });
  const auto members = Ok(GuildMemberListReq{guild})->guild_list;
  const auto mate = members.Find([own](const auto& member) { return member->member_idx != own; });
  const auto records = Ok(PvpBattleRecordReq{})->battle_record_list;
  return {{"target_user_idx", neighbour},
          {"user_idx", neighbour},
          {"guild_idx", guild},
          {"guild_name", guildName},
          {"member_idx", mate ? mate->member_idx : 0},
          {"char_id", login->sub_char_info.front()->char_id},
          {"record_idx", records.empty() ? 0 : records.front()->record_idx},
          {"guild_ranking_type", 1},
          {"job_ranking_type", static_cast<std::int64_t>(JobRankingType::JRT_ALL)}};
}

std::string BodyOf(const records::RecordInfo& request, const json::Object& named) {
  json::Object fields;
  for (const records::FieldInfo& field : request.fields) {
    const auto value = std::ranges::find(named, field.Key(), &json::Member::key);
    if (value != named.end()) fields.push_back(*value);
  }
  return json::Value(std::move(fields)).ToJson();
}

// Every request marked as a read, asked twice of the demo account, writes nothing the second time: so a request that
// writes cannot be marked. What one names is what the account has.
TEST_F(ReadRequests, WriteNothingWhenAskedAgain) {
  const json::Object named = Named();
  int answered = 0;
  int marked = 0;
  for (const records::RecordInfo* info : ProtocolCatalog().Records()) {
    if (!info->isRead) continue;
    SCOPED_TRACE(info->name);
    ++marked;
    const std::string body = BodyOf(*info, named);
    Game().Handle(info->name, body, session);
    const test::SavedRows before = test::ReadSavedRows(folder / "accounts");
    answered += Game().Handle(info->name, body, session).result == KTResult::KTR_SUCCESS;
    EXPECT_THAT(Differing(before, test::ReadSavedRows(folder / "accounts")), testing::IsEmpty());
  }
  // The walk reaches the handlers' work, not only their refusals.
  EXPECT_GT(answered, marked * 3 / 4);
}

// What a read's handlers changed in her account is refused and put back, and a change after it is saved whole.
TEST_F(ReadRequests, RefuseAndPutBackWhatTheirHandlersChange) {
  const std::int64_t own = LogInDemo()->user_info->user_idx;
  const auto awakenings = [&] {
    return Game().Read([](Call& call) {
      std::vector<int> levels;
      for (const auto& character : call.account.main_chars) levels.push_back(character->awaken_lv);
      for (const auto& character : call.account.sub_char_info) levels.push_back(character->awaken_lv);
      return levels;
    });
  };
  const auto lv = [&] { return Game().Read([](Call& call) { return call.user.lv; }); };
  const std::vector<int> before = awakenings();
  const int lvBefore = lv();
  const std::pair<const char*, std::function<void(const Reading&)>> changes[] = {
      {"her party", [](const Reading& call) { ++PartyOf(call, PartyType::PARTY_NORMAL).front()->awaken_lv; }},
      {"her main character", [](const Reading& call) { ++MainChar(call)->awaken_lv; }},
      {"a sub character", [](const Reading& call) { ++call.account.sub_char_info.front()->awaken_lv; }},
  };
  for (const auto& [what, change] : changes) {
    SCOPED_TRACE(what);
    test::ExpectError("a read changed");
    plantedChange = change;
    const KTResult result = Send(UserProfileDetailReq{own}).result;
    plantedChange = nullptr;
    EXPECT_EQ(result, KTResult::KTR_SERVER_EXCEPTION);
    EXPECT_EQ(awakenings(), before);
    Game().Edit([](Call& call) { ++call.user.lv; });
  }
  EXPECT_EQ(Send(UserProfileDetailReq{own}).result, KTResult::KTR_SUCCESS);
  Start(true);
  LogInDemo();
  EXPECT_EQ(awakenings(), before);
  EXPECT_EQ(lv(), lvBefore + 3);
}

// A read that catches up first keeps what the catch-up did, an expired mail gone, and refuses and puts back whatever
// its handlers changed.
TEST_F(ReadRequests, KeepTheirCatchUpAndRefuseWhatTheirHandlersChange) {
  LogInDemo();
  const auto awakening = [&] { return Game().Read([](Call& call) { return MainChar(call)->awaken_lv; }); };
  const int before = awakening();
  const std::size_t mails = Mails();
  ASSERT_GT(mails, 0U);
  Game().Edit([](Call& call) { call.account.mail_list.front()->expire_at = call.now - 1; });
  for (const char* request : {"PvpInfoReq", "MailInfoReq", "GuildInfoReq", "HomeInfoReq"}) {
    SCOPED_TRACE(request);
    test::ExpectError("a read changed");
    plantedChange = [](const Reading& call) { ++MainChar(call)->awaken_lv; };
    const KTResult result = Game().Handle(request, "{}", session).result;
    plantedChange = nullptr;
    EXPECT_EQ(result, KTResult::KTR_SERVER_EXCEPTION);
    EXPECT_EQ(awakening(), before);
  }
  EXPECT_EQ(Mails(), mails);
  EXPECT_EQ(Send(MailInfoReq{}).result, KTResult::KTR_SUCCESS);
  Start(true);
  LogInDemo();
  EXPECT_EQ(Mails(), mails - 1);
  EXPECT_EQ(awakening(), before);
}

}  // namespace
}  // namespace kest::server
