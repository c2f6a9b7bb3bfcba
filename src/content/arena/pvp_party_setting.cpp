/*
 * Shows an opponent's party beside the player's own arena party and, on apply, saves the player's
 * party before running the battle callback. InitPvpPraty stores the opponent and the callback, and
 * OnSetupView then draws from them. SaveAndStartAsync learns how the save went from _saved, which
 * the UpdatePartyPos override raises.
 */
#include "content/arena/pvp_party_setting.h"

#include <cstdint>

#include "content/arena/pvp_main.h"
#include "core/utils/number_extensions.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "protocol/battle_guild/arena.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {}  // namespace

KEST_REGISTER(KeUIPvpBattlePartySetting, KeUIBattlePartySetting) {}

void KeUIPvpBattlePartySetting::InitPvpPraty(List<Ref<SimpleCharProto>> enemies, int enemyLevel,
                                             std::function<void()> callbackPvPStart) {
  _enemyPartyList = std::move(enemies);
  _enemyUserLvl = enemyLevel;
  _callbackPvPStart = std::move(callbackPvPStart);
}

void KeUIPvpBattlePartySetting::OnStart() {
  KeUIBattlePartySetting::OnStart();
  m_ePartyType = PartyType::PARTY_PVP;
}

void KeUIPvpBattlePartySetting::OnSetupView() {
  Init(PartyType::PARTY_PVP);
  UpdateEnemyPartySlot();
}

// The opponent stands in the enemy slots that every mode shows, each at her level.
void KeUIPvpBattlePartySetting::UpdateEnemyPartySlot() {
  InitEnemyPartySlot();
  std::int64_t total = 0;
  for (int i = 0; i < kPartySlots; ++i) {
    const auto slot = AddEnemySlot();
    // A null entry and a slot past the end are treated alike: with three members, i = 3 gives null
    // and skips the drawing and the total.
    const auto member = i < _enemyPartyList.Count() ? _enemyPartyList[i] : nullptr;
    if (!member) {
      slot->SetLock(0);
      continue;
    }
    const auto entry = Share(EntryProto{
        .char_id = member->char_id, .lv = _enemyUserLvl, .battle_point = member->battle_point, .job = member->job});
    slot->SetEnemyChar(entry, {}, i, false);
    total += member->battle_point;
  }
  m_txTotalBattlePoint_Enemy->SetText(ToNumberString(total));
}

void KeUIPvpBattlePartySetting::OnBtnApplyPartySetting() {
  ConfirmParty([this] { SaveAndStartAsync(); });
}

// A party that could not be saved starts no battle, so that no ticket is spent on the old one.
Task<> KeUIPvpBattlePartySetting::SaveAndStartAsync() {
  // Cleared on each attempt, or the success of an earlier apply would start a battle after a
  // failed save.
  _saved = false;
  // The copy lives in the coroutine, so the callback that runs is the one set when the save began.
  const auto start = _callbackPvPStart;
  co_await PartyPosAsync();
  if (_saved && start) start();
}

void KeUIPvpBattlePartySetting::UpdatePartyPos(Ref<PartyProto> party) {
  _saved = true;
  KeUIBattlePartySetting::UpdatePartyPos(std::move(party));
}

}  // namespace kest
