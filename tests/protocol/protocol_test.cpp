/*
 * Checks the catalogue of protocol records and enumerations for faults in names and values, then
 * the text forms of two records. The first three tests walk ProtocolCatalog(), so a schema added
 * to it is covered with no change here. The last two compare an encoded request and a decoded
 * battle with exact strings.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "engine/records/codec.h"
#include "protocol/catalog.h"
#include "protocol/core/account.h"
#include "protocol/core/battle.h"

namespace kest {
namespace {

using records::Role;

// A name that two schemas define, or a response that no request or two requests name, is a fault in the schemas that
// the codec alone would not notice: it reads whichever record the name finds first.
TEST(Protocol, EachNameIsOneRecordOfItsRoleAndEachResponseAnswersOneRequest) {
  // A role missing from this map would make at() throw below.
  const std::map<Role, std::string> suffixes{
      {Role::Request, "Req"}, {Role::Response, "Res"}, {Role::Record, "Proto"}, {Role::Push, "Noti"}};
  std::map<const records::RecordInfo*, int> askers;
  for (const records::RecordInfo* info : ProtocolCatalog().Records()) {
    EXPECT_THAT(std::string(info->name), testing::EndsWith(suffixes.at(info->role)));
    EXPECT_EQ(ProtocolCatalog().Find(info->name), info) << info->name;
    if (info->role == Role::Request && info->response) ++askers[info->response];
  }
  for (const records::RecordInfo* info : ProtocolCatalog().Records()) {
    // Looking up a missing key gives 0, so a response that no request names is reported as 0
    // instead of 1.
    if (info->role == Role::Response) EXPECT_EQ(askers[info], 1) << info->name;
  }
  std::set<std::string> enums;
  for (const EnumInfo* info : ProtocolCatalog().Enums()) {
    EXPECT_TRUE(enums.insert(std::string(info->TypeName())).second) << info->TypeName();
  }
}

TEST(Protocol, EveryRequestButTheTableSyncNamesItsResponse) {
  for (const records::RecordInfo* info : ProtocolCatalog().Records()) {
    if (info->role != Role::Request || info == &MetaSyncReq::kInfo) continue;
    // Swaps the last letter: UserRegisterReq must name UserRegisterRes.
    const std::string expected = std::string(info->name.substr(0, info->name.size() - 1)) + 's';
    ASSERT_NE(info->response, nullptr) << info->name;
    EXPECT_EQ(info->response, ProtocolCatalog().Find(expected)) << info->name;
  }
}

// A value-initialised enumeration holds 0, so 0 needs a member. If two members shared a value,
// NameOf could give back just one of their names, and the other would fail.
TEST(Protocol, EveryEnumerationHasAZeroAndDistinctValues) {
  for (const EnumInfo* info : ProtocolCatalog().Enums()) {
    EXPECT_TRUE(info->Has(0)) << info->TypeName();
    for (const auto& [name, value] : info->Members()) EXPECT_EQ(info->NameOf(value), name);
  }
}

// A field left unset still travels, as char_name does with an empty string. The enumeration goes
// by its name, and the ë goes unescaped.
TEST(Protocol, WritesARequestAsItTravels) {
  EXPECT_EQ(UserRegisterReq::kName, "UserRegisterReq");
  EXPECT_EQ(records::Encode(UserRegisterReq{.server_idx = 7, .user_name = "Zoë", .job_type = JobType::JT_ARCHER}),
            R"({"server_idx":7,"user_name":"Zoë","char_name":"","job_type":"JT_ARCHER"})");
}

// The null enemy leaves an empty entry between the ally and the turn. Of the buffs 6 and 7 the
// first alone is printed, and numbers absent from the input come out as 0.
TEST(Protocol, ABattleReadsAsAnIndentedText) {
  const auto battle = records::Decode<BattleStartProto>(R"({"battle_type":"BOSS_BATTLE","battle_result":"WIN",
      "max_turn":30,"ally_list":[{"actor_type":"Ally1","char_id":3,"life":12.5}],"enemy_list":[null],
      "battle_turns":[{"turn":1,"battle_action_list":[{"actor_type":"Ally1","skill_id":8,"atk_list":[
        {"target_list":[{"actor_type":"Enemy1","atk_type":"HIT","life_dmg":4,"apply_buff_list":[6,7]}]},{}]}]}]})");
  EXPECT_EQ(battle->ToString(),
            "type:BOSS_BATTLE, result:WIN, playTime:0, turn:30, metaID:0, setID:0"
            " \n\t EntryProto actor:Ally1, char:3, avatar:0, Lv:0, life:12.5, lifePlay:0, mana:0, point:0, job:0"
            " \n\t  \n\t BattleTurnProto turn:1 \n\t BattleActionProto actor:Ally1, skill:8, mana:0"
            " \n\t BattleTargetProto actor:Enemy1, atk:HIT, life_dmg:4, life_heal:0, mana_dmg:0, mana_heal:0, "
            "buff_id:6, dead:False, is_attk_atk:False \n\t  \n");
}

}  // namespace
}  // namespace kest
