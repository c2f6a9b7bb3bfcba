#include <algorithm>

#include "protocol/character_item/main_char.h"
#include "protocol/character_item/sub_char.h"
#include "protocol/core/character.h"
#include "protocol/core/item.h"
#include "server/handler.h"
#include "server/handlers/char_skills_state.h"
#include "server/rules/characters.h"
#include "server/rules/holdings.h"
#include "server/rules/stats.h"
#include "tables/catalogue/character_rows.h"
#include "tables/catalogue/constant_rows.h"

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

namespace {

constexpr int kFirstLevel = 1;

int SlotsOf(const Call& call, const CharProto& main) {
  const auto stat = StatRow(call.tables, main.char_id, JobOf(call, main.char_id));
  return stat ? stat->SklActSlotQty : 0;
}

// Skills she has opened, each once, no more than her slots.
void RequireSkillSet(const Call& call, const CharProto& main, const List<int>& skills) {
  Require(skills.Count() <= SlotsOf(call, main), KTResult::BadParameter);
  for (int i = 0; i < skills.Count(); ++i) {
    Require(FindBy(main.act_skill_list, &ActiveSkillProto::skill_id, skills[i]) != nullptr, KTResult::BadParameter);
    Require(skills.IndexOf(skills[i]) == i, KTResult::BadParameter);
  }
}

bool HasGrownSkills(const CharProto& main) {
  return std::ranges::any_of(main.act_skill_list, [](const auto& skill) {
    return skill && (skill->skill_lv > kFirstLevel || skill->skill_exp > 0);
  });
}

List<Ref<RwdItemProto>> Refund(const CharSkillsState& state) {
  List<Ref<RwdItemProto>> items;
  for (const auto& spent : state.main_spent) {
    if (spent && spent->count > 0) {
      items.push_back(
          Share(RwdItemProto{.rwd_type = RwdType::Material, .meta_id = spent->mat_id, .count = spent->count}));
    }
  }
  return items;
}

}  // namespace

KEST_HANDLE(CharMainActSkillSetUpdateReq) {
  const auto main = MainChar(call);
  RequireSkillSet(call, *main, req.act_skill_set);
  if (req.is_all_type) {
    main->act_skill_set_normal = main->act_skill_set_boss = main->act_skill_set_player = req.act_skill_set;
  } else {
    switch (req.skill_set_type) {
      case ActiveSkillSetType::Normal: main->act_skill_set_normal = req.act_skill_set; break;
      case ActiveSkillSetType::Boss: main->act_skill_set_boss = req.act_skill_set; break;
      case ActiveSkillSetType::Player: main->act_skill_set_player = req.act_skill_set; break;
      default: Refuse(KTResult::BadParameter);
    }
  }
  res.is_all_type = req.is_all_type;
  res.skill_set_type = req.skill_set_type;
  res.act_skill_set = req.act_skill_set;
}

KEST_HANDLE(CharMainSkillResetPreviewReq) {
  res.can_reset = HasGrownSkills(*MainChar(call));
  res.item_list = res.can_reset ? Refund(call.State<CharSkillsState>()) : List<Ref<RwdItemProto>>{};
}

// Every skill goes back to its first level, for diamonds, and the scrolls it took come back.
KEST_HANDLE(CharMainSkillResetReq) {
  const auto main = MainChar(call);
  Require(HasGrownSkills(*main), KTResult::BadParameter);
  Charge(call, CostType::DiaFreeFirst, call.constants.SkillResetCostDia);
  auto& state = call.State<CharSkillsState>();
  for (const auto& item : Refund(state)) Grant(call, item->rwd_type, item->meta_id, item->count);
  state.main_spent.clear();
  for (const auto& skill : main->act_skill_list) {
    skill->skill_lv = kFirstLevel;
    skill->skill_exp = 0;
  }
  res.char_info = main;
  res.change_list = call.TakeChanges();
}

}  // namespace kest::server
