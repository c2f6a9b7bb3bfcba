#include "protocol/character_item/sub_char.h"
#include "protocol/core/character.h"
#include "protocol/core/login.h"
#include "support/server_test.h"

namespace kest::test {
namespace {

using testing::ElementsAreArray;

class ServerCharSkills : public ServerTest {
 protected:
  ServerCharSkills() {
    const auto login = LogInDemo();
    for (const auto& character : login->sub_char_info) {
      if (character->act_skill_set_normal.Count() == 2) sub = character;
    }
    main = login->main_char_info;
  }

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
  EXPECT_THAT(StoredOrder(sub->char_id), ElementsAreArray(reversed));
}

}  // namespace
}  // namespace kest::test
