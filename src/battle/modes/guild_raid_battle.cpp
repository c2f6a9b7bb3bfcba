/*
 * Runs a guild raid battle, whose skip button appears only after a countdown. Open creates the
 * window, hands the record to the manager and keeps it for the stage and boss names.
 * ShowBtnBattleSkipTimer starts the countdown, whose remaining seconds live in the guild raid data
 * and so outlast the window.
 */
#include "battle/modes/guild_raid_battle.h"

#include "battle/modes/guild_raid_manager.h"
#include "data/data_manager.h"
#include "data/guild/guild_data.h"
#include "engine/async/wait.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "guild/raid/raid_tries.h"
#include "protocol/core/battle.h"
#include "tables/catalogue/guild_rows.h"
#include "tables/client/table_manager.h"
#include "tables/client/text.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

constexpr int kTextSeconds = 2003575;
constexpr char kBackground[] = "Battle/Bg/Bg_Peak_Boss";

// Null without a record or a matching row; UpdateStageInfo then leaves the names alone.
Ref<KeTableGuildRaidData> RaidOf(const Ref<BattleStartProto>& record) {
  return record ? KeTableManager::Instance().GuildRaid()[record->meta_id] : nullptr;
}

}  // namespace

KEST_REGISTER(KeUIGuildRaidBattle, KeUIModeBattle) { KEST_FIELDS(m_txBossName, m_goSkipTimer); }

Handle<KeUIGuildRaidBattle> KeUIGuildRaidBattle::Open(KeUIWindowRef parent, Ref<BattleStartProto> record) {
  const auto window = KeUIManager::Instance().Open<KeUIGuildRaidBattle>(kPath, EUIOpenType::BattleLayer2, parent);
  if (!window) return nullptr;
  window->m_BattleManager->InitBattle(record);
  // No changes are known at opening; a later call can store them along with a record.
  window->SetGuildRaidBattleResult(record, nullptr);
  return window;
}

void KeUIGuildRaidBattle::CreateBattleManager() { AddManager<KeGuildRaidBattleManager>(); }

void KeUIGuildRaidBattle::SetGuildRaidBattleResult(Ref<BattleStartProto> record, Ref<KeUserDataChangeset> changes) {
  GuildRaidBattleStartProto = std::move(record);
  GuildRaidResultChanges = std::move(changes);
}

void KeUIGuildRaidBattle::LoadBackground() { SetBackground(kBackground); }

void KeUIGuildRaidBattle::UpdateStageInfo() {
  const auto raid = RaidOf(GuildRaidBattleStartProto);
  if (!raid) return;
  ShowStage(raid->Name);
  m_txBossName->SetText(GuildRaidBossCaption(*raid));
}

void KeUIGuildRaidBattle::SetBtnBattleSkip(bool bVisible) {
  SetActiveIfAny(m_goSkipButton, bVisible);
  // The timer is hidden whether the button is shown or not; only CoShowSkipBtn shows it.
  SetActiveIfAny(m_goSkipTimer, false);
  UpdateFastButton(false);
}

void KeUIGuildRaidBattle::ShowBtnBattleSkipTimer() {
  if (m_goSkipButton && m_goSkipTimer) StartRoutine(CoShowSkipBtn());
}

// Real seconds, whatever the battle's speed; the try's battles, and later tries, share what is left of it.
Routine KeUIGuildRaidBattle::CoShowSkipBtn() {
  m_goSkipButton->SetActive(false);
  m_goSkipTimer->SetActive(true);
  const auto cap = m_goSkipTimer->Find("Cap");
  auto& raid = *KeDataManager::Instance().GuildRaidData;
  while (raid.SkipTimer > 1) {
    // From 3 it shows 2, then 1, each for a second, and then the button. Counting down before the
    // wait means a routine cut short leaves the rest for the next one. At 1 the button comes at
    // once.
    --raid.SkipTimer;
    if (cap) cap->Get<Text>()->SetText(GetString(kTextSeconds, raid.SkipTimer));
    co_await DelayRealTime(1);
  }
  m_goSkipButton->SetActive(true);
  m_goSkipTimer->SetActive(false);
}

}  // namespace kest
