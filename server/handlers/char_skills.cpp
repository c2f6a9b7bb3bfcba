#include <algorithm>

#include "protocol/character_item/sub_char.h"
#include "protocol/core/character.h"
#include "server/handler.h"
#include "server/rules/characters.h"
#include "tables/catalogue/character_rows.h"

namespace kest::server {

namespace {

bool IsSameSkills(List<int> a, List<int> b) {
  std::ranges::sort(a);
  std::ranges::sort(b);
  return a == b;
}

}  // namespace

// A sub-character's normal set may only be put in another order: what she uses stays the same.
KEST_HANDLE(CharSubActSkillOrderReq) {
  const auto row = Need(call.tables.Character()[req.char_id], KTResult::BadCharMetaId);
  Require(row->Type == CharType::CT_CHAR_SUB, KTResult::BadCharMetaId);
  const auto character = NeedChar(call, req.char_id);
  Require(IsSameSkills(req.skill_list, character->act_skill_set_normal), KTResult::BadParameter);
  character->act_skill_set_normal = req.skill_list;
  res.char_id = req.char_id;
  res.skill_list = character->act_skill_set_normal;
}

}  // namespace kest::server
