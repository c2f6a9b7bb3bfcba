// The daily refill of the tickets.
#include "core/time/time.h"
#include "data/changeset/user_data_changeset.h"
#include "data/content/day_dungeon_data.h"
#include "data/data_events.h"
#include "data/data_manager.h"
#include "data/user_data.h"
#include "protocol/core/change.h"
#include "tables/catalogue/constant_rows.h"
#include "tables/catalogue/item_tables.h"
#include "tables/catalogue/shop_rows.h"
#include "tables/client/table_manager.h"

namespace kest {
namespace {

int DailyAllowance(TokenType type, int vipLv) {
  const auto& tables = KeTableManager::Instance();
  const auto constants = tables.GameConstant();
  const auto vip = vipLv > 0 && tables.Vip().Has(vipLv) ? tables.Vip()[vipLv] : MakeRef<KeTableVipData>();
  switch (type) {
    case TokenType::Boss: return SaturatingAdd(constants->Boss_BasicChallenge, vip->BossBattleToken);
    case TokenType::Pvp: return constants->PvpResetCount;
    case TokenType::PartyRaid: return constants->PartyRaid_BasicChallenge;
    case TokenType::DayDungeon: return constants->DayDungeonDailyCount;
    case TokenType::FastHunt: return SaturatingAdd(constants->DayFastBattleCount, vip->FastHuntToken);
    case TokenType::GoldBuy: return vip->GoldBuyToken;
    case TokenType::DefenseWar: return constants->DefenseWarDailyCount;
    default: return 0;
  }
}

}  // namespace

Ref<TokenChangeProto> KeDataManager::GetRefreshTokenData(TokenType tokenType) const {
  const auto* held = User->Ticket(tokenType);
  const int allowance = DailyAllowance(tokenType, User->VipLv.Value());
  if (!held || held->Value() >= allowance) return nullptr;
  return Share(TokenChangeProto{.token_id = KeTableManager::Instance().ItemToken().GetIdByType(tokenType),
                                .delta = SaturatingSubtract(allowance, held->Value()),
                                .count = allowance});
}

void KeDataManager::TodayRefresh() {
  const auto refill = KeUserDataChangeset::New();
  for (const TokenType type : kTicketTypes)
    refill->Add(Share(ItemChangeBaseProto{.token_change = GetRefreshTokenData(type)}));
  refill->Apply();

  User->TodayGuildLoginRewarded.Set(false);
  const DateTime now = KeTime::NowOnBaseTimeZone();
  DayOfWeek = now.DayOfWeek();
  TokenRefreshAt = now.DayOfYear();
  DayDungeon->ClearWinInfo();
  refill->DrawPlusDeltaMessages(true);
  Events->NewDay.OnNext();
}

}  // namespace kest
