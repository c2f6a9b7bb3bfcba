/*
 * Takes one raid try from the party window to the server and on to the playback of its battles. A
 * press on the battle button passes through a purchase prompt if the try is a bought one, a prompt
 * if the party has empty slots, and a last check of the raid's end before the request goes out.
 * The raid lives in shared guild raid data and is read again at each step, because a reload or the
 * passing of time may change the answer. Where the raid turns out to be gone or over, ShowRaidOver
 * tells the player and leads back to the lobby.
 */
#include "guild/raid/guild_raid_setting.h"

#include "battle/modes/guild_raid_battle.h"
#include "core/define/asset_paths.h"
#include "core/time/time.h"
#include "core/utils/number_extensions.h"
#include "data/changeset/user_data_changeset.h"
#include "data/characters/party_data.h"
#include "data/data_manager.h"
#include "data/guild/guild_data.h"
#include "data/record_lists.h"
#include "data/shorthands.h"
#include "data/user_data.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "guild/raid/guild_raid_main.h"
#include "guild/raid/raid_tries.h"
#include "net/api_server.h"
#include "protocol/battle_guild/guild_raid.h"
#include "tables/catalogue/guild_rows.h"
#include "tables/client/text.h"
#include "ui/purchase/buy_alert.h"
#include "ui/utils/messages.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

// A button keeps what it shows in its face.
constexpr char kCapPath[] = "Face/Cap";
constexpr char kExtraPath[] = "Face/Extra";
constexpr char kExtraCountPath[] = "Face/Extra/Count";
constexpr int kTextEmptySlots = 2001613;
constexpr int kTextRaidOver = 2001947;
constexpr int kTextBuyTry = 2001951;

}  // namespace

KEST_REGISTER(KeUIGuildRaidPartySetting, KeUIBattlePartySetting) {
  KEST_FIELDS(TrBtnBattle);
  KEST_HANDLERS(OnBtnBattleStart);
}

void KeUIGuildRaidPartySetting::OnSetupView() {
  const auto raid = Data().GuildRaidData->RaidData;
  // Taken before UpdateEnemyPartySlot, which builds the enemy slots from this list and reads each
  // entry unchecked. With no raid the list is empty and the enemy total shows 0.
  m_listEnemyInfo = raid ? WithoutNulls(raid->enemy_list) : List<Ref<GuildRaidEnemyProto>>{};
  InitEnemyPartySlot();
  m_ePartyType = PartyType::PARTY_GUILD_RAID;
  Init(PartyType::PARTY_GUILD_RAID);
  UpdateEnemyPartySlot();
  UpdateButton();
}

// Runs the whole setup again, so that after a reload the enemies, their total and the button's
// price all come from the new raid.
void KeUIGuildRaidPartySetting::Refresh() { OnSetupView(); }

void KeUIGuildRaidPartySetting::UpdateEnemyPartySlot() {
  InitEnemyPartySlot();
  float total = 0;
  for (int i = 0; i < m_listEnemyInfo.Count(); ++i) {
    AddEnemySlot()->SetRaidEnemyChar(
        m_listEnemyInfo[i], Guarded([this](Handle<KeUISIconCharParty> icon) { OnBtnSlotBossIcon(icon); }), i, i == 0);
    total += m_listEnemyInfo[i]->battle_point;
  }
  m_txTotalBattlePoint_Enemy->SetText(ToNumberString(total, "N0"));
}

void KeUIGuildRaidPartySetting::OnBtnSlotBossIcon(Handle<KeUISIconCharParty> icon) {
  if (icon) SelectBossIcon(icon);
}

// Gives 0 when there is no raid or its meta_id has no table row.
int KeUIGuildRaidPartySetting::EnemyBattleSet() const {
  const auto raid = Data().GuildRaidData->RaidData;
  const auto row = raid ? Tables().GuildRaid()[raid->meta_id] : nullptr;
  return row ? row->BtlSet : 0;
}

void KeUIGuildRaidPartySetting::UpdateButton() {
  const auto raid = Data().GuildRaidData->RaidData;
  if (!raid || !TrBtnBattle) return;
  const auto tries = GuildRaidTriesOf(*raid, Data().User->UserIdx);
  const auto price = Tables().GuildRaidExtraPlay()[tries.nextExtra];
  // nextExtra is 0 both for a free try and when the tries are used up, so a price is shown only if
  // the try is not free and the table has a row for it. The count label below may read price
  // because paid implies it exists.
  const bool paid = !tries.isFree && price;
  SetActiveIfAny(TrBtnBattle->Find(kCapPath), !paid);
  SetActiveIfAny(TrBtnBattle->Find(kExtraPath), paid);
  if (const auto count = TrBtnBattle->Find(kExtraCountPath); count && paid) {
    count->Get<Text>()->SetText(ToNumberString(price->CostDia));
  }
}

void KeUIGuildRaidPartySetting::OnBtnBattleStart() {
  const auto raid = Data().GuildRaidData->RaidData;
  if (!raid) return ShowRaidOver();
  const auto tries = GuildRaidTriesOf(*raid, Data().User->UserIdx);
  if (tries.isFree) return BattleStartCheck();
  // The lobby lets nobody in whose tries are used up; a reload may still have found them so.
  const auto price = Tables().GuildRaidExtraPlay()[tries.nextExtra];
  if (!price) return;
  const auto alert = KeUIManager::Instance().OpenPopup<KeUIBuyAlert>(KeDefine::UI_BUYALERT);
  alert->SetText(GetString(kTextBuyTry));
  alert->SetCost(CostType::DiaFreeFirst, price->CostDia);
  // Confirming changes no balance here; the costs arrive with the server's answer, in
  // item_change_list.
  alert->SetOnConfirm(Guarded([this] { BattleStartCheck(); }));
}

// Empty slots do not forbid the try, they only need to be confirmed.
void KeUIGuildRaidPartySetting::BattleStartCheck() {
  if (!Data().IsEmptyPartySet(m_listPartySet)) return BattleStart();
  KeUIUtils::DrawMessageBox(GetString(kTextNotice), GetString(kTextEmptySlots), EMessageBox::Ok_Cancel,
                            Guarded([this] { BattleStart(); }));
}

void KeUIGuildRaidPartySetting::BattleStart() {
  const auto raid = Data().GuildRaidData->RaidData;
  const DateTime end = KeTime::ConvertToLocalTime(static_cast<double>(Data().GuildRaidEndAt));
  // Checked again at this point because the prompts may have stood open while the raid ran out. An
  // end equal to the present moment already counts as over.
  if (!raid || end <= KeTime::NowOnServerTimeZone()) return ShowRaidOver();
  // The count goes up on the server's word only, so that a failed try leaves the next price where it was.
  const auto tries = GuildRaidTriesOf(*raid, Data().User->UserIdx);
  // A free try sends the count as it stands, a bought one sends the number it would become: with 2
  // extra tries used out of 5, nextExtra is 3 and 3 is sent.
  const int extraPlayCnt = tries.isFree ? raid->extra_play_cnt : tries.nextExtra;
  // Stored before the request goes out, so the lineup is handed over whatever the server answers.
  Data().Party->UpdatePartyInfo(PartyType::PARTY_GUILD_RAID, m_listPartySet);
  GuildRaidBattleStartAsync(raid, m_listPartySet, extraPlayCnt);
}

Task<> KeUIGuildRaidPartySetting::GuildRaidBattleStartAsync(Ref<GuildRaidProto> raid, List<int> party,
                                                            int extraPlayCnt) {
  // Ids of 0 or below are left out, so a party of {12, 0, 7} is sent as {12, 7}.
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(
      this, GuildRaidBattleStartReq{.raid_idx = raid->raid_idx,
                                    .enemy_revision = raid->enemy_revision,
                                    .char_id_list = party.Where([](int charId) { return charId > 0; }),
                                    .extra_play_cnt = extraPlayCnt});
  // The server's raid no longer matches the one held here, so it is fetched again and the player
  // has to start anew. Nothing has been applied at this point.
  if (result == KTResult::BadRevision) {
    if (context.IsValid()) ReloadRaidAsync();
    co_return;
  }
  if (result == KTResult::BadTime) {
    if (context.IsValid()) ShowRaidOver();
    co_return;
  }
  if (result != KTResult::KTR_SUCCESS) co_return;

  // The try has been paid for and fought: its costs and gains count now, whatever is shown of it.
  KeUserDataChangeset::New(res->item_change_list)->Apply();
  auto& raidData = *Data().GuildRaidData;
  raidData.ListBattelStart = WithoutNulls(res->battle_start_list);
  raidData.SetResult(res->battle_start_list);
  raidData.SetRewardPoint(res->raid_point);
  // UpdateButton and the next BattleStart work out their try from this count.
  raid->extra_play_cnt = res->extra_play_cnt;
  // The window may have closed during the wait. The shared data above is updated regardless, and
  // only the playback is dropped.
  if (!context.IsValid() || raidData.ListBattelStart.empty()) co_return;
  if (const auto battle = KeUIGuildRaidBattle::Open(PrevWindow(), raidData.ListBattelStart.front())) {
    // The battle window takes over this window's end callback.
    battle->SetOnEnd(OnEnd());
  }
  // The first battle was handed to the battle window above, so the list keeps only those that
  // follow: of three battles, two remain. Removing it earlier would make front() the second
  // battle.
  raidData.ListBattelStart.RemoveAt(0);
}

Task<> KeUIGuildRaidPartySetting::ReloadRaidAsync() {
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(this, GuildRaidInfoReq{});
  if (result != KTResult::KTR_SUCCESS) co_return;
  // Applied before the window is checked, because the raid data is shared and stays of use after
  // this window has closed.
  ApplyGuildRaidInfo(*res);
  if (!context.IsValid()) co_return;
  // A successful answer without a raid means that there is none left to fight.
  if (!res->guild_raid) co_return ShowRaidOver();
  Refresh();
}

// Leaving happens in the box's callback and not at once, so callers return right after this and
// must not go on with the try.
void KeUIGuildRaidPartySetting::ShowRaidOver() {
  KeUIUtils::DrawMessageBox(GetString(kTextNotice), GetString(kTextRaidOver), EMessageBox::Ok,
                            Guarded([this] { LeaveForLobby(); }));
}

void KeUIGuildRaidPartySetting::LeaveForLobby() {
  Close();
  RunOnEnd();
}

}  // namespace kest
