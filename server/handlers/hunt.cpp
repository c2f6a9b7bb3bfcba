/*
 * Pays for hunting by elapsed time and serves the battle that the client watches. CurrentStage
 * picks the stage, Statistics turns trial battles on it into hourly rates, and PayHunt applies
 * those rates to a number of seconds and adds drops. The idle and the fast reward share PayHunt
 * and differ in where the seconds come from and what is charged. A last handler changes tickets
 * into battle tokens.
 */
#include "protocol/battle_guild/hunt.h"

#include "engine/text/random.h"
#include "server/battle/simulator.h"
#include "server/handler.h"
#include "tables/catalogue/hunt_tables.h"
#include "tables/catalogue/item_tables.h"
#include "tables/catalogue/shop_rows.h"

// The idle hunt. The battles that the client watches pay nothing: rewards are reckoned from the time that has passed.
namespace kest::server {
namespace {

// With ten trials the win rate moves in steps of ten percent.
constexpr int kTrialBattles = 10;
// A lost battle pays this share of a won one, so that a weak party still grows.
constexpr double kShareOfDefeat = 0.5;
constexpr std::int64_t kSecondsPerDropChance = 2 * kSecondsPerMinute;
constexpr std::int64_t kFastBattleSeconds = 2 * kSecondsPerHour;

// The first that has not been cleared, or the last.
Ref<KeTableHuntData> CurrentStage(const Reading& call) {
  // With hunt_id 4 this tries stage 5. If there is no row 5, stage 4 is hunted again, and if that
  // is absent too the request is refused.
  const auto next = call.tables.Hunt()[call.user.hunt_id + 1];
  return next ? next : Need(call.tables.Hunt()[call.user.hunt_id], KTResult::BadMetaData);
}

Battle HuntBattle(const Reading& call, const KeTableHuntData& stage, int lineUp) {
  // lineUp is an index into BtlSet, so callers keep it below BtlSet.Count().
  const int setId = stage.BtlSet[lineUp];
  return {.allies = PartySide(call, PartyOf(call, PartyType::PARTY_NORMAL), BattleType::NORMAL_BATTLE),
          .enemies = LineUp(call.tables, setId),
          .maxTurn = call.tables.HuntGroup()[stage.Grp]->Turn,
          .metaId = stage.Id,
          .btlSetId = setId};
}

// The trials have fixed seeds, so the figures change only when the party or the stage does.
Ref<HuntStatisticsProto> Statistics(const Reading& call, const KeTableHuntData& stage) {
  int wins = 0;
  for (int i = 0; i < kTrialBattles; ++i) {
    // The trials go round the line-ups in turn: with three, the first is fought four times and the
    // others three times. Count() is the divisor, so a stage needs at least one line-up.
    Battle trial = HuntBattle(call, stage, i % stage.BtlSet.Count());
    trial.seed = i;
    wins += Fight(call.tables, trial)->battle_result == BattleResult::WIN;
  }
  // Seven wins give (7 + 3 * 0.5) / 10 = 0.85 of the full pay.
  const double share = (wins + (kTrialBattles - wins) * kShareOfDefeat) / kTrialBattles;
  const auto hourly = [&](int perBattle, int bonusPercent) {
    // Starting from share keeps the product in floating point, and the fraction is dropped only at
    // the end. With share 0.85, 100 per battle, a 20 percent bonus and a StayTime of 30, an hour
    // pays 12240. The max keeps a StayTime of zero from dividing by zero.
    return static_cast<int>(share * perBattle * (100 + bonusPercent) * kSecondsPerHour /
                            (100 * std::max(stage.StayTime, 1)));
  };
  const auto vip = Need(call.tables.Vip()[call.user.vip_lv], KTResult::BadMetaData);
  return Share(HuntStatisticsProto{hourly(stage.Exp, vip->HuntExp), hourly(stage.Gold, vip->HuntGold),
                                   100 * wins / kTrialBattles});
}

// What stacks comes once, with its total.
Rewards RollDrops(const Reading& call, const KeTableHuntData& stage, std::int64_t seconds) {
  // Drawn once per call, so all the tries below share the same chance.
  const float chance = Random::Range(stage.RwdProMin, stage.RwdProMax);
  Rewards drops;
  // Counts whole intervals only: 300 seconds give two tries, at 120 and 240, and 119 seconds give
  // none.
  for (std::int64_t time = kSecondsPerDropChance; time <= seconds; time += kSecondsPerDropChance) {
    if (Random::Value() >= chance) continue;
    for (const auto& drop : RollGroup(call, stage.RwdGrp)) {
      const auto same = drops.Find(
          [&](const auto& other) { return other->rwd_type == drop->rwd_type && other->meta_id == drop->meta_id; });
      if (same) {
        same->count += drop->count;
      } else {
        drops.push_back(drop);
      }
    }
  }
  return drops;
}

// Sells a piece whose grade the player has marked, or for which the bag has no room.
void KeepOrSell(Call& call, int equipId, List<Ref<HuntAutoSellEquipProto>>& sales) {
  const auto row = Need(call.tables.ItemEquip()[equipId], KTResult::BadMetaData);
  const auto& marked = call.account.user_setting_info->equip_auto_sell_grade_list;
  // Room is tested for each piece, since every piece kept may fill the bag.
  if (HasEquipRoom(call) && !marked.Contains(static_cast<EquipGradeType>(row->Grade))) {
    GrantEquip(call, equipId);
    return;
  }
  // Sales are gathered in one entry per grade, which counts the pieces and sums their gold.
  const auto sale = FindOrAdd(sales, &HuntAutoSellEquipProto::grade, row->Grade);
  ++sale->count;
  // The cast drops the fraction of each piece before adding, so the total can be lower than one
  // rounded at the end.
  sale->auto_sell_gold += static_cast<std::int64_t>(call.tables.ItemEquipLv()[row->Lv]->Gold *
                                                    call.tables.ItemEquipGrade()[row->Grade]->GoldRate);
}

template <class Response>
void PayHunt(Call& call, std::int64_t seconds, Response& res) {
  const auto stage = CurrentStage(call);
  const auto rates = Statistics(call, *stage);
  for (const auto& drop : RollDrops(call, *stage, seconds)) {
    if (drop->rwd_type != RwdType::Equip) {
      Grant(call, {drop});
      continue;
    }
    // Equipment is handled piece by piece, so one stack can be partly kept and partly sold.
    for (int i = 0; i < drop->count; ++i) KeepOrSell(call, drop->meta_id, res.sell_equip_list);
  }
  // Multiplying before dividing keeps short times from paying nothing: 100 an hour for 90 seconds
  // gives 9000 / 3600 = 2, where dividing first would give 0.
  std::int64_t gold = rates->gold_hour * seconds / kSecondsPerHour;
  // Has to follow the drop loop, which fills the sale list.
  for (const auto& sale : res.sell_equip_list) gold += sale->auto_sell_gold;
  Grant(call, RwdType::GoldFree, 0, gold);
  GrantExp(call, rates->exp_hour * seconds / kSecondsPerHour, res);

  res.hunt_time = static_cast<int>(seconds);
  res.battle_average_time = stage->StayTime;
  res.item_change_list = call.TakeChanges();
}

TokenType TokenOfTicket(ItemMatType ticket) {
  switch (ticket) {
    case ItemMatType::BOSS_TICKET: return TokenType::Boss;
    case ItemMatType::PVP_TICKET: return TokenType::Pvp;
    case ItemMatType::PARTY_RAID_TICKET: return TokenType::PartyRaid;
    case ItemMatType::DAY_DUNGEON_TICKET: return TokenType::DayDungeon;
    case ItemMatType::DEFENSE_WAR_TICKET: return TokenType::DefenseWar;
    // Other materials, FAST_TICKET among them, have no token here and are refused.
    default: Refuse(KTResult::BadType);
  }
}

}  // namespace

KEST_HANDLE(HuntBattleStartReq) {
  const auto stage = CurrentStage(call);
  res.battle_start = Fight(call.tables, HuntBattle(call, *stage, Random::Range(0, stage->BtlSet.Count())));
  res.hunt_statistics = Statistics(call, *stage);
}

KEST_HANDLE(HuntRewardReq) {
  const std::int64_t idle = call.now - call.user.last_hunt_reward_at;
  Require(idle >= call.constants.HuntBattleRewardMinuteMin * kSecondsPerMinute, KTResult::BadHuntTime);
  // Time beyond the maximum is not paid, and it is lost, because the clock restarts from now and
  // not from the end of the paid time.
  PayHunt(call, std::min(idle, call.constants.AloneHuntMinuteMax * kSecondsPerMinute), res);
  res.last_hunt_reward_at = call.user.last_hunt_reward_at = call.now;
}

KEST_HANDLE(FastHuntRewardReq) {
  Require(Need(call.tables.ItemMat()[req.mat_id])->Type == ItemMatType::FAST_TICKET, KTResult::BadType);
  Spend(call, RwdType::Material, req.mat_id, 1);
  SpendToken(call, TokenType::FastHunt);
  call.Raise(Progress{AchieveMissionType::AMT_FAST_HUNT_COUNT});
  // The seconds are fixed and last_hunt_reward_at is left alone, so idle time goes on gathering.
  PayHunt(call, kFastBattleSeconds, res);
}

KEST_HANDLE(BattleTokenBuyReq) {
  // Finding the token first refuses a wrong material before anything is spent.
  const TokenType token = TokenOfTicket(Need(call.tables.ItemMat()[req.item_mat_id])->Type);
  // Keeps a zero or negative count from reaching Spend and GrantToken.
  Require(req.count > 0, KTResult::BadCount);
  Spend(call, RwdType::Material, req.item_mat_id, req.count);
  GrantToken(call, token, req.count);
  res.change_list = call.TakeChanges();
}

}  // namespace kest::server
