#include "engine/text/random.h"
#include "protocol/character_item/equip_upgrade.h"
#include "server/handler.h"
#include "server/server_rules/characters.h"
#include "server/server_rules/equip_answers.h"
#include "server/server_rules/holdings.h"
#include "tables/catalogue/constant_rows.h"
#include "tables/catalogue/item_tables.h"

// Growing a piece for what the tables ask. The wearer's stats are worked out again after the handler.
namespace kest::server {
namespace {

// One entry of a price list: gold first, then the materials in the order given.
void ChargeSteps(Call& call, const List<int>& needs, std::initializer_list<int> materials) {
  if (needs.empty()) return;
  Charge(call, CostType::Gold, std::max(needs[0], 0));
  int slot = 1;
  for (const int material : materials) {
    if (slot < needs.Count() && needs[slot] > 0) Charge(call, CostType::Material, needs[slot], material);
    ++slot;
  }
}

// How many options a re-roll may keep, by the number the piece has.
int AllowedLocks(int options) {
  constexpr int kLocksOfFour = 2;
  constexpr int kLocksOfThree = 1;
  return options == 4 ? kLocksOfFour : options == 3 ? kLocksOfThree : 0;
}

// Saving and loading wait until the tries are spent or the bonus is at its most.
bool IsOverEnchantDone(const Reading& call, const EquipProto& equip) {
  return equip.over_enchant_count >= call.constants.OverEnct_TryMax ||
         equip.over_enchant >= call.constants.OverEnct_EnctMax;
}

// Whether the purse holds one entry of a price list.
bool CanPaySteps(const Reading& call, const List<int>& needs, std::initializer_list<int> materials) {
  if (needs.empty()) return true;
  if (CountOf(call, RwdType::GoldFree) < std::max(needs[0], 0)) return false;
  int slot = 1;
  for (const int material : materials) {
    if (slot < needs.Count() && needs[slot] > 0 && CountOf(call, RwdType::Material, material) < needs[slot])
      return false;
    ++slot;
  }
  return true;
}

}  // namespace

// Several levels at once, each paid for; never past the table or the player's level.
KEST_HANDLE(EquipEnchantReq) {
  const auto equip = NeedEquip(call, req.equip_idx);
  const int top = call.tables.ItemEquipEnct().Count();
  Require(req.enchant_count >= 1 && req.enchant_count <= top - equip->enchant, KTResult::BadParameter);
  const int target = equip->enchant + req.enchant_count;
  Require(target <= call.user.lv, KTResult::BadLevel);
  const auto& constants = call.constants;
  for (int level = equip->enchant + 1; level <= target; ++level) {
    const auto step = Need(call.tables.ItemEquipEnct()[level], KTResult::BadMetaData);
    ChargeSteps(call, step->EnctReq,
                {constants.ItemEqu_Enct_ItemMat1, constants.ItemEqu_Enct_ItemMat2, constants.ItemEqu_Enct_ItemMat3});
  }
  equip->enchant = target;
  call.Raise(Progress{AchieveMissionType::AMT_EQUIP_ENCHANT_COUNT, req.enchant_count});
  AnswerWithEquip(call, equip, res);
}

// Everything the character wears goes up a level at a time, round by round, for as long as the purse and the
// player's level allow. An answer that changed nothing is no failure.
KEST_HANDLE(EquipAutoEnchantReq) {
  const auto wearer = NeedChar(call, req.char_id);
  const int top = call.tables.ItemEquipEnct().Count();
  const auto& constants = call.constants;
  const std::initializer_list<int> materials{constants.ItemEqu_Enct_ItemMat1, constants.ItemEqu_Enct_ItemMat2,
                                             constants.ItemEqu_Enct_ItemMat3};
  List<Ref<EquipProto>> worn;
  for (const auto& slot : wearer->char_equip) worn.push_back(NeedEquip(call, slot->equip_idx));
  for (bool grew = true; grew;) {
    grew = false;
    for (const auto& equip : worn) {
      const int next = equip->enchant + 1;
      if (next > top || next > call.user.lv) continue;
      const auto step = Need(call.tables.ItemEquipEnct()[next], KTResult::BadMetaData);
      if (!CanPaySteps(call, step->EnctReq, materials)) continue;
      ChargeSteps(call, step->EnctReq, materials);
      equip->enchant = next;
      call.Raise(Progress{AchieveMissionType::AMT_EQUIP_ENCHANT_COUNT});
      if (!res.equipProto.Contains(equip)) res.equipProto.push_back(equip);
      grew = true;
    }
  }
  for (const auto& equip : res.equipProto) ReportEquip(call, equip);
  res.char_info = wearer;
  res.change_list = call.TakeChanges();
}

// Only a piece worn by the main character, or by someone awakened far enough, can be reforged.
KEST_HANDLE(EquipReforgeReq) {
  constexpr int kReforgeStone = 90;
  const auto equip = NeedEquip(call, req.equip_idx);
  const auto wearer = Need(WearerOf(call, *equip), KTResult::BadEquipIdx);
  Require(JobOf(call, wearer->char_id) != 0 || wearer->awaken_lv >= call.constants.CharReforgeGrade,
          KTResult::BadAwakenLv);
  const int top = call.tables.ItemEquipReforge().Count();
  Require(req.reforge_count >= 1 && req.reforge_count <= top - equip->reforge, KTResult::BadParameter);
  const int target = equip->reforge + req.reforge_count;
  for (int level = equip->reforge + 1; level <= target; ++level) {
    ChargeSteps(call, Need(call.tables.ItemEquipReforge()[level], KTResult::BadMetaData)->ReforgeReq, {kReforgeStone});
  }
  equip->reforge = target;
  call.Raise(Progress{AchieveMissionType::AMT_EQUIP_REFORGE_COUNT, req.reforge_count});
  ReportEquip(call, equip);
  res.equip_info = equip;
  res.char_info = wearer;
  res.item_change_list = call.TakeChanges();
}

// One level of one blessing; the second also costs honour points.
KEST_HANDLE(EquipGodEnchantReq) {
  const auto equip = NeedEquip(call, req.equip_idx);
  int& level = req.is_god_1 ? equip->god_option_1 : equip->god_option_2;
  Require(level >= 0 && level < call.tables.ItemEquipGodEnct().Count(), KTResult::BadStep);
  const auto step = Need(call.tables.ItemEquipGodEnct()[level + 1], KTResult::BadMetaData);
  const int godPoint = call.tables.ItemMat().GetIdByType(ItemMatType::GOD_POINT);
  const int honorPoint = call.tables.ItemMat().GetIdByType(ItemMatType::HONOR_POINT);
  if (req.is_god_1) {
    ChargeSteps(call, step->GodOpt1Req, {godPoint});
  } else {
    ChargeSteps(call, step->GodOpt2Req, {godPoint, honorPoint});
  }
  ++level;
  call.Raise(Progress{req.is_god_1 ? AchieveMissionType::AMT_EQUIP_GOT_1_ENCHANT_COUNT
                                   : AchieveMissionType::AMT_EQUIP_GOT_2_ENCHANT_COUNT});
  AnswerWithEquip(call, equip, res);
}

// A new roll of the options; a paid one keeps the locked kinds as they were, one more diamond price for each.
KEST_HANDLE(EquipOptResetReq) {
  const auto equip = NeedEquip(call, req.equip_idx);
  Require(!equip->options.empty(), KTResult::BadStep);
  const auto row = Need(call.tables.ItemEquip()[equip->equip_id], KTResult::BadEquipMetaId);
  List<Ref<EquipOptionProto>> kept;
  if (req.reset_special) {
    Require(equip->options.Count() >= 3 && req.lock_types.Count() <= AllowedLocks(equip->options.Count()),
            KTResult::BadParameter);
    for (const auto type : req.lock_types) {
      Require(!FindBy(kept, &EquipOptionProto::opt, type), KTResult::BadParameter);
      kept.push_back(Need(FindBy(equip->options, &EquipOptionProto::opt, type), KTResult::BadParameter));
    }
    Charge(call, CostType::DiaFreeFirst,
           call.constants.EquipSubOp_Reset_Dia +
               std::int64_t{call.constants.EquipSubOp_Reset_Dia_AddSlot} * req.lock_types.Count());
  } else {
    Require(req.lock_types.empty(), KTResult::BadParameter);
    const auto level = Need(call.tables.ItemEquipLv()[row->Lv], KTResult::BadMetaData);
    const auto grade = Need(call.tables.ItemEquipGrade()[row->Grade], KTResult::BadMetaData);
    Charge(call, CostType::Gold,
           static_cast<std::int64_t>(grade->ResetGoldRate * static_cast<float>(level->ResetGold)));
  }
  // A roll keeps the number of options, even where the grade would roll fewer; the kinds locked are not rolled again.
  auto options = kept;
  for (const auto& rolled : RollEquipOptions(call, equip->equip_id, equip->options.Count() - kept.Count(), kept)) {
    options.push_back(rolled);
  }
  equip->options = std::move(options);
  call.Raise(Progress{AchieveMissionType::AMT_EQUIP_OPT_RESET_COUNT});
  AnswerWithEquip(call, equip, res);
}

// Each try adds nothing, one or two to the bonus, with the weights of its row; the bonus stops at its most.
KEST_HANDLE(EquipOverEnchantReq) {
  const auto equip = NeedEquip(call, req.equip_idx);
  const auto row = Need(call.tables.ItemEquip()[equip->equip_id], KTResult::BadEquipMetaId);
  Require(row->OverEnct, KTResult::BadStep);
  const auto& constants = call.constants;
  Require(equip->over_enchant < constants.OverEnct_EnctMax, KTResult::BadStep);
  Require(
      req.over_enchant_count >= 1 && req.over_enchant_count <= constants.OverEnct_TryMax - equip->over_enchant_count,
      KTResult::BadParameter);
  const int last = equip->over_enchant_count + req.over_enchant_count;
  Require(last <= call.user.lv, KTResult::BadLevel);
  for (int tryNo = equip->over_enchant_count + 1; tryNo <= last; ++tryNo) {
    const auto step = Need(call.tables.ItemEquipOverEnct()[tryNo], KTResult::BadMetaData);
    ChargeSteps(call, step->OverEnctReq,
                {constants.OverEnct_ItemMatC, constants.OverEnct_ItemMatB, constants.OverEnct_ItemMatA});
    int total = 0;
    for (const int weight : step->OverEnctPro) total += std::max(weight, 0);
    int roll = total > 0 ? Random::Range(0, total) : 0;
    int gain = 0;
    for (; gain < step->OverEnctPro.Count() && roll >= std::max(step->OverEnctPro[gain], 0); ++gain) {
      roll -= std::max(step->OverEnctPro[gain], 0);
    }
    equip->over_enchant = std::min(equip->over_enchant + gain, constants.OverEnct_EnctMax);
  }
  equip->over_enchant_count = last;
  AnswerWithEquip(call, equip, res);
}

// The answer carries no record: the client keeps the bonus itself.
KEST_HANDLE(EquipOverEnchantSaveReq) {
  const auto equip = NeedEquip(call, req.equip_idx);
  Require(IsOverEnchantDone(call, *equip), KTResult::BadStep);
  Require(equip->over_enchant_save < equip->over_enchant, KTResult::BadStep);
  equip->over_enchant_save = equip->over_enchant;
}

// The saved bonus becomes the current one and stays saved.
KEST_HANDLE(EquipOverEnchantLoadReq) {
  const auto equip = NeedEquip(call, req.equip_idx);
  Require(IsOverEnchantDone(call, *equip), KTResult::BadStep);
  Require(equip->over_enchant < equip->over_enchant_save, KTResult::BadStep);
  equip->over_enchant = equip->over_enchant_save;
  res.equip_info = equip;
  res.char_info = WearerOf(call, *equip);
}

// Tries and bonus start over for a ticket or the diamonds of the row of the tries spent, which also says what
// comes back: its positive amounts, in order, are the over-enchant materials from the cheapest up. The piece goes
// back in the answer only, so that its change list holds nothing but the price and the refund.
KEST_HANDLE(EquipOverEnchantResetReq) {
  const auto equip = NeedEquip(call, req.equip_idx);
  Require(equip->over_enchant >= 1, KTResult::BadStep);
  const auto row = Need(call.tables.ItemEquipOverEnctReset()[equip->over_enchant_count], KTResult::BadMetaData);
  if (req.use_dia) {
    Charge(call, CostType::DiaFreeFirst, row->ReqDia);
  } else {
    // The first of that kind, as the client counts it.
    const auto tickets =
        call.tables.ItemMat().FindAll([](const auto& mat) { return mat->Type == ItemMatType::OVER_ENCHANT_TICKET; });
    Require(!tickets.empty(), KTResult::BadMaterialMetaId);
    Charge(call, CostType::Material, 1, tickets.front()->Id);
  }
  int next = call.constants.OverEnct_ItemMatC;
  for (const int amount : row->Rwd) {
    if (amount > 0) Grant(call, RwdType::Material, next++, amount);
  }
  equip->over_enchant = 0;
  equip->over_enchant_count = 0;
  res.equip_info = equip;
  res.char_info = WearerOf(call, *equip);
  res.item_change_list = call.TakeChanges();
}

}  // namespace kest::server
