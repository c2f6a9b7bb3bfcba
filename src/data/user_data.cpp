/*
 * Builds the player's account from the login records and keeps its derived values in step with
 * their sources. The constructor copies the plain fields, fills the ticket counts from the tokens,
 * and subscribes the upkeep of totals, age type and breadcrumbs last. Later changes go through the
 * properties, so the totals follow a write to either of their parts.
 */
#include "data/user_data.h"

#include "core/breadcrumb_manager.h"
#include "core/time/time.h"
#include "data/data_events.h"
#include "data/data_manager.h"
#include "data/data_rules.h"
#include "data/record_lists.h"
#include "engine/base/saturating.h"
#include "protocol/battle_guild/guild_member.h"
#include "protocol/character_item/alba.h"
#include "protocol/core/item.h"
#include "protocol/core/user.h"
#include "shared_rules/portraits.h"
#include "tables/catalogue/constant_rows.h"
#include "tables/catalogue/item_tables.h"
#include "tables/client/table_manager.h"

namespace kest {
namespace {

// The lambda refers to the three properties rather than copying them, so they must outlive the
// subscriptions; here they are members of one account. Either part's change recomputes the sum
// from both current values: paid 300 and free 50 give 350, whichever was set last.
template <class T>
void KeepSum(ReactiveProperty<T>& total, const ReactiveProperty<T>& paid, const ReactiveProperty<T>& free) {
  const auto add = [&] { total.Set(SaturatingAdd(paid.Value(), free.Value())); };
  paid.Subscribe(add);
  free.Subscribe(add);
}

}  // namespace

KeUserData::KeUserData(Ref<UserProto> info, Ref<UserAlbaProto> albaInfo, const List<Ref<TokenProto>>& tokens) {
  UserIdx = info->user_idx;
  Name.Set(info->user_name);
  DaughterName.Set(info->char_name);
  Introduce.Set(info->introduce);
  HomeCharId.Set(info->home_char_id);
  PortraitId.Set(info->portrait_id);
  AvatarId.Set(info->avatar_id);
  MainJobType = info->main_job_type;
  Lv.Set(info->lv);
  Exp.Set(info->exp);
  VipLv.Set(info->vip_lv);
  VipExp.Set(info->vip_exp);
  DiaPaid.Set(info->dia);
  DiaFree.Set(info->dia_free);
  GoldPaid.Set(info->gold);
  GoldFree.Set(info->gold_free);
  EquipSlotId = info->equip_slot_id;
  ClearHuntId.Set(info->hunt_id);
  LastHuntRewardAt.Set(KeTime::ConvertToLocalTime(info->last_hunt_reward_at));
  MemorialDay.Set(info->memorial_day_type);
  DailyGiftAt.Set(KeTime::ConvertToLocalTime(info->shop_daily_gift_at, true));
  StarterMissionComplete.Set(info->starter_mission_complete);
  GuildIdx.Set(info->guild_idx);
  TodayGuildLoginRewarded.Set(info->today_guild_login_reward);
  // Without an alba record these four keep their defaults.
  if (albaInfo) {
    AlbaLv.Set(albaInfo->alba_lv);
    AlbaExp.Set(albaInfo->alba_exp);
    SetAlbaLastAdAt(albaInfo->alba_last_ad_at);
    AlbaAdWatchCount = albaInfo->alba_ad_watch_count;
  }
  FillTickets(WithoutNulls(tokens));
  KeepDerivedValues();
}

// Goes by the counted kinds, so tokens of other kinds are ignored and a kind without a token keeps
// its default count. Ticket's result is used unchecked, so each kind in kTicketTypes needs a case
// there.
void KeUserData::FillTickets(const List<Ref<TokenProto>>& tokens) {
  for (const TokenType type : kTicketTypes) {
    const int id = KeTableManager::Instance().ItemToken().GetIdByType(type);
    if (const auto token = FindBy(tokens, &TokenProto::token_id, id)) Ticket(type)->Set(token->count);
  }
}

// These subscribe first, so every other subscriber finds the derived values up to date.
void KeUserData::KeepDerivedValues() {
  Lv.Subscribe([this](int level) {
    KeBreadcrumbManager::Instance().Drop(BreadcrumbKey::Level, level);
    AgeTypeVar = KeDataRules::CalcAgeType(level);
  });
  ClearHuntId.Subscribe([](int stage) { KeBreadcrumbManager::Instance().Drop(BreadcrumbKey::ClearHuntId, stage); });
  KeepSum(m_diaTotal, DiaPaid, DiaFree);
  KeepSum(m_goldTotal, GoldPaid, GoldFree);
}

// The constructor sets GuildIdx but no grade, so the answer rests on one written later, as by
// SetGuildMemberData.
bool KeUserData::IsGuildStaff() const {
  return GuildGrade.Value() == GuildGradeType::GUILD_GRADE_LEADER ||
         GuildGrade.Value() == GuildGradeType::GUILD_GRADE_SUB_LEADER;
}

bool KeUserData::IsGetHuntReward() const {
  const int minutes = KeTableManager::Instance().GameConstant()->HuntBattleRewardMinuteMin;
  // The limit is inclusive: with a minimum of 10 minutes, exactly 10 are enough.
  return KeTime::NowOnServerTimeZone() - LastHuntRewardAt.Value() >= TimeSpan::FromMinutes(minutes);
}

ReactiveProperty<int>* KeUserData::Ticket(TokenType type) {
  switch (type) {
    case TokenType::Boss: return &BossTicket;
    case TokenType::Pvp: return &PvpTicket;
    case TokenType::PartyRaid: return &PartyRaidTicket;
    case TokenType::DayDungeon: return &AttributeTicket;
    case TokenType::FastHunt: return &FastHuntCount;
    case TokenType::GoldBuy: return &GoldBuy;
    case TokenType::DefenseWar: return &DefenseWarCount;
    default: return nullptr;
  }
}

void KeUserData::SetAvatarId(int id) {
  // Wearing the same look again raises no CharactersChanged.
  if (AvatarId.Value() == id) return;
  // As the server moves it.
  PortraitId.Set(PortraitAfterLooks(KeTableManager::Instance(), PortraitId.Value(), AvatarId.Value(), id));
  // Set after the portrait, whose rule needs both the old look and the new one.
  AvatarId.Set(id);
  KeDataManager::Instance().Events->CharactersChanged.OnNext();
}

void KeUserData::SetAlbaLastAdAt(std::int64_t unixSeconds) {
  AlbaLastAdAt.Set(KeTime::ConvertToLocalTime(unixSeconds));
}

// The member must not be null. Subscribers of GuildIdx run while the grade and contribution are
// still the old ones.
void KeUserData::SetGuildMemberData(Ref<GuildMemberProto> member) {
  GuildIdx.Set(member->guild_idx);
  GuildGrade.Set(member->member_grade);
  GuildContribute.Set(member->contribute);
}

}  // namespace kest
