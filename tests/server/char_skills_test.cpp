/*
 * Sends skill requests for a demo account to the server and checks the replies against what a
 * later login or preview reports. The fixture logs in once and keeps a main and a sub character,
 * from which the tests build their requests. Accepted requests come first, then tables of requests
 * that each expect a given result code. The reset test also edits the server's state directly to
 * set up its starting point.
 */
#include "protocol/character_item/main_char.h"
#include "protocol/character_item/sub_char.h"
#include "protocol/core/character.h"
#include "protocol/core/login.h"
#include "server/handlers/char_skills_state.h"
#include "server/server_rules/characters.h"
#include "server/server_rules/holdings.h"
#include "support/server_test.h"
#include "tables/catalogue/constant_rows.h"

namespace kest::test {
namespace {

using testing::ElementsAreArray;

class ServerCharSkills : public ServerTest {
 protected:
  // The loop has no break, so the last sub character with exactly two normal skills is kept. If
  // none has two, sub stays empty, which is why the tests assert it before use.
  ServerCharSkills() {
    const auto login = LogInDemo();
    for (const auto& character : login->sub_char_info) {
      if (character->act_skill_set_normal.Count() == 2) sub = character;
    }
    main = login->main_char_info;
  }

  // Reads the order from a new login's reply, not from sub, which dates from the constructor. An
  // unknown id gives an empty list, which cannot match a two-skill order.
  List<int> StoredOrder(int charId) {
    const auto login = Relogin();
    for (const auto& character : login->sub_char_info) {
      if (character->char_id == charId) return character->act_skill_set_normal;
    }
    return {};
  }

  Ref<CharProto> sub;
  Ref<CharProto> main;
};

TEST_F(ServerCharSkills, ASubCharactersOrderChangesButNotWhatSheUses) {
  ASSERT_TRUE(sub && main);
  List<int> reversed{sub->act_skill_set_normal[1], sub->act_skill_set_normal[0]};
  const auto res = Ok(CharSubActSkillOrderReq{.char_id = sub->char_id, .skill_list = reversed});
  EXPECT_THAT(res->skill_list, ElementsAreArray(reversed));
  EXPECT_THAT(StoredOrder(sub->char_id), ElementsAreArray(reversed));

  // The first row keeps the right length but repeats a skill, so a check of length alone would let
  // it through.
  const struct {
    const char* what;
    int charId;
    List<int> skills;
    KTResult result;
  } kRefused[] = {
      {"a skill she does not use", sub->char_id, {reversed[0], reversed[0]}, KTResult::BadParameter},
      {"one skill short", sub->char_id, {reversed[0]}, KTResult::BadParameter},
      {"the daughter", main->char_id, main->act_skill_set_normal, KTResult::BadCharMetaId},
      {"no such character", 999999, reversed, KTResult::BadCharMetaId},
  };
  for (const auto& refused : kRefused) {
    SCOPED_TRACE(refused.what);
    EXPECT_EQ(Send(CharSubActSkillOrderReq{.char_id = refused.charId, .skill_list = refused.skills}).result,
              refused.result);
  }
  // The refused requests must leave the order from the accepted one in place.
  EXPECT_THAT(StoredOrder(sub->char_id), ElementsAreArray(reversed));
}

TEST_F(ServerCharSkills, TheDaughtersSetsTakeOnlySkillsSheHasOnceEachWithinHerSlots) {
  ASSERT_TRUE(main);
  const List<int> normal = main->act_skill_set_normal;
  ASSERT_GE(normal.Count(), 2);
  const List<int> shorter(normal.begin(), normal.begin() + 2);
  const auto res =
      Ok(CharMainActSkillSetUpdateReq{.skill_set_type = ActiveSkillSetType::Boss, .act_skill_set = shorter});
  EXPECT_EQ(res->skill_set_type, ActiveSkillSetType::Boss);
  // Boss held two skills from the request above, so finding one there afterwards shows that the
  // set is replaced, not added to.
  Ok(CharMainActSkillSetUpdateReq{.is_all_type = true, .act_skill_set = {normal[1]}});
  const auto after = Relogin()->main_char_info;
  for (const auto* set : {&after->act_skill_set_normal, &after->act_skill_set_boss, &after->act_skill_set_player}) {
    EXPECT_THAT(*set, ElementsAreArray(List<int>{normal[1]}));
  }

  // Adds each skill she has that is not yet in the list, so nothing is unknown or repeated and
  // only the number can be refused. This relies on her having more skills than slots.
  List<int> tooMany = normal;
  for (const auto& skill : after->act_skill_list) {
    if (!tooMany.Contains(skill->skill_id)) tooMany.push_back(skill->skill_id);
  }
  const struct {
    const char* what;
    ActiveSkillSetType type;
    List<int> skills;
  } kRefused[] = {
      {"a skill she lacks", ActiveSkillSetType::Normal, {999999}},
      {"one skill twice", ActiveSkillSetType::Normal, {normal[0], normal[0]}},
      {"more than her slots", ActiveSkillSetType::Normal, tooMany},
      {"no kind of battle", ActiveSkillSetType::Unknown, shorter},
  };
  for (const auto& refused : kRefused) {
    SCOPED_TRACE(refused.what);
    EXPECT_EQ(
        Send(CharMainActSkillSetUpdateReq{.skill_set_type = refused.type, .act_skill_set = refused.skills}).result,
        KTResult::BadParameter);
  }
}

TEST_F(ServerCharSkills, AResetChargesDiamondsAndGivesBackTheScrolls) {
  EXPECT_FALSE(Ok(CharMainSkillResetPreviewReq{})->can_reset);
  EXPECT_EQ(Send(CharMainSkillResetReq{}).result, KTResult::BadParameter);
  // Puts experience and a record of three spent scrolls straight into the state, so there is
  // something to reset without an upgrade request.
  Game().Edit([](server::Call& call) {
    server::MainChar(call)->act_skill_list.front()->skill_exp = 40;
    call.State<server::CharSkillsState>().main_spent.push_back(Share(server::SpentScroll{.mat_id = 21, .count = 3}));
  });
  const auto preview = Ok(CharMainSkillResetPreviewReq{});
  ASSERT_TRUE(preview->can_reset);
  ASSERT_EQ(preview->item_list.Count(), 1);
  EXPECT_EQ(preview->item_list[0]->count, 3);

  std::int64_t diamonds = 0;
  std::int64_t scrolls = 0;
  // Each call overwrites diamonds and scrolls, so the first readings must be put aside before the
  // second call.
  const auto held = [&] {
    Game().Edit([&](server::Call& call) {
      // Both balances are summed, so the check holds whichever of them pays the cost.
      diamonds = call.user.dia + call.user.dia_free;
      scrolls = server::CountOf(call, RwdType::Material, 21);
    });
  };
  held();
  const auto [before, beforeScrolls] = std::pair(diamonds, scrolls);
  const auto res = Ok(CharMainSkillResetReq{});
  held();
  EXPECT_EQ(diamonds, before - Tables().GameConstant()->SkillResetCostDia);
  EXPECT_EQ(scrolls, beforeScrolls + 3);
  for (const auto& skill : res->char_info->act_skill_list) EXPECT_EQ(skill->skill_exp, 0);
  // With the reset done, nothing is left to give back a second time.
  EXPECT_FALSE(Ok(CharMainSkillResetPreviewReq{})->can_reset);
}

// Scroll 21 is worth 50: the first level takes 100, the second 200.
TEST_F(ServerCharSkills, ScrollsLevelASkillAcrossLevelsAndOnlyWhatTheLevelTakes) {
  ASSERT_TRUE(sub);
  const int skill = sub->act_skill_set_normal[0];
  const auto res =
      Ok(CharSubActSkillUpgradeReq{.char_id = sub->char_id, .skill_id = skill, .item_mat_id = 21, .cnt = 7});
  // Seven scrolls give 350: 100 reaches level 2, 200 more reaches level 3, and the remaining 50
  // stays as experience.
  const auto grown = FindBy(res->char_info->act_skill_list, &ActiveSkillProto::skill_id, skill);
  EXPECT_EQ(grown->skill_lv, 3);
  EXPECT_EQ(grown->skill_exp, 50);
  EXPECT_FALSE(res->change_list.empty());

  // Each row departs from the accepted request in the skill, the material or the count, and a
  // count of zero has a result of its own, apart from holding too few.
  const struct {
    const char* what;
    int skill;
    int mat;
    int count;
    KTResult result;
  } kRefused[] = {
      {"no scroll", skill, 31, 1, KTResult::BadParameter},
      {"none used", skill, 21, 0, KTResult::BadCount},
      {"a skill she lacks", 999999, 21, 1, KTResult::BadParameter},
      {"more than she holds", skill, 21, 1'000'000, KTResult::NeedMaterial},
  };
  for (const auto& refused : kRefused) {
    SCOPED_TRACE(refused.what);
    EXPECT_EQ(
        Send(CharSubActSkillUpgradeReq{
                 .char_id = sub->char_id, .skill_id = refused.skill, .item_mat_id = refused.mat, .cnt = refused.count})
            .result,
        refused.result);
  }
}

}  // namespace
}  // namespace kest::test
