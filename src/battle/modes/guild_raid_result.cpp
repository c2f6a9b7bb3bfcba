/*
 * Pages through the battles of a try by playing each record again to its end in the battle window
 * behind. CurrentIndex picks the record from the shared ListForRaidResult, and TotalIndex is the
 * last index, not a count. An arrow moves the index, then refreshes the buttons, then loads the
 * record into the battle manager and redraws the panel from it.
 */
#include "battle/modes/guild_raid_result.h"

#include "battle/battle_manager.h"
#include "battle/window/battle_window.h"
#include "core/utils/number_extensions.h"
#include "data/data_manager.h"
#include "data/guild/guild_data.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "engine/widgets/button.h"
#include "guild/raid/raid_tries.h"
#include "protocol/core/battle.h"
#include "tables/catalogue/guild_rows.h"
#include "tables/client/table_manager.h"
#include "tables/client/text.h"

namespace kest {
namespace {

constexpr int kTextPage = 9550001;

const List<Ref<BattleStartProto>>& Battles() { return KeDataManager::Instance().GuildRaidData->ListForRaidResult; }

}  // namespace

KEST_REGISTER(KeUIGuildRaidResult, KeUIBattleResult) {
  KEST_FIELDS(TxtRewardPoint, TxtBossInfo, BtnLeftArrow, BtnRightArrow);
  KEST_OPTIONAL_FIELDS(TxtPage);
  KEST_HANDLERS(OnBtnLeftArrow, OnBtnRightArrow);
}

// The points belong to the whole try, so they are set once here and no page change touches them.
Handle<KeUIGuildRaidResult> KeUIGuildRaidResult::InitGuildRaid(Manager battleManager, Ref<BattleStartProto> record) {
  m_BattleManager = battleManager;
  ShowPage(record);
  CheckTutorial();
  TxtRewardPoint->SetText(ToNumberString(KeDataManager::Instance().GuildRaidData->RaidPoint));
  // Three battles give 2 for both, which is the last page. The floor of 0 keeps an empty list from
  // giving -1.
  TotalIndex = CurrentIndex = std::max(Battles().Count() - 1, 0);
  UpdateBtnEnable();
  return this;
}

// Every try counts, so the win panel shows whichever way the battle went.
void KeUIGuildRaidResult::ShowPage(const Ref<BattleStartProto>& record) {
  ShowBattle(m_BattleManager, true, {BattleType::GUILD_RAID_BATTLE, true}, {BattleType::NORMAL_BATTLE, false});
  UpdateBossName(record);
}

void KeUIGuildRaidResult::UpdateBtnEnable() {
  // A single battle leaves TotalIndex at 0, which hides both arrows and the page text. The text
  // counts from one: index 0 with TotalIndex 2 is shown as 1 of 3.
  BtnLeftArrow->GetNode()->SetActive(TotalIndex != 0);
  BtnRightArrow->GetNode()->SetActive(TotalIndex != 0);
  BtnLeftArrow->SetInteractable(CurrentIndex > 0);
  BtnRightArrow->SetInteractable(CurrentIndex < TotalIndex);
  if (!TxtPage) return;
  TxtPage->GetNode()->SetActive(TotalIndex != 0);
  TxtPage->SetText(GetString(kTextPage, CurrentIndex + 1, TotalIndex + 1));
}

void KeUIGuildRaidResult::OnBtnLeftArrow() {
  if (CurrentIndex > 0) --CurrentIndex;
  UpdateBtnEnable();
  UpdateRaidResult();
}

void KeUIGuildRaidResult::OnBtnRightArrow() {
  if (CurrentIndex < TotalIndex) ++CurrentIndex;
  UpdateBtnEnable();
  UpdateRaidResult();
}

void KeUIGuildRaidResult::UpdateRaidResult() {
  // An empty list still has CurrentIndex 0, so the index is checked before the record is read.
  if (!m_BattleManager || !Battles().HasIndex(CurrentIndex)) return;
  const auto record = Battles()[CurrentIndex];
  // The record goes in first, so that the actors and the skip that follow work on this battle and
  // not on the page shown before.
  m_BattleManager->InitBattle(record);
  if (const auto battle = m_BattleManager->UIBattle()) {
    battle->LoadAllyActor();
    battle->LoadEnemyActor();
  }
  m_BattleManager->BattleSkipProcess();
  ShowPage(record);
}

void KeUIGuildRaidResult::UpdateBossName(const Ref<BattleStartProto>& record) {
  const auto raid = record ? KeTableManager::Instance().GuildRaid()[record->meta_id] : nullptr;
  // A missing record or table row blanks the caption, so the boss of an earlier page does not stay
  // on show.
  TxtBossInfo->SetText(raid ? GuildRaidBossCaption(*raid) : std::string{});
}

}  // namespace kest
